/*
 * Paints the pictures and cursors of a skin from a palette (TLook) and a layout (skin.ini), and
 * returns them as named byte arrays. The constructor reads the layout and then paints the main
 * picture once into FMain. Entries does the rest: it draws the button strips, wall, splitter and
 * cursors and encodes each one. Button strips are blended over FMain, so it has to be complete
 * before a strip is made. Pictures leave as BMP without alpha, so transparent places are marked
 * with one key colour, while cursors keep their alpha until they are encoded.
 */
#include "TSkinPainter.h"

#include "CursorFiles.h"
#include "Icons.h"
#include "TSkinDescription.h"

#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <cmath>

namespace {

// Opaque magenta. The full alpha byte lets it be compared directly with values made by qRgb.
constexpr QRgb kKey = 0xFFFF00FF;
constexpr int kFrames = 4;
const QString kMain = QStringLiteral("main");

// The first four numbers are left, top, width and height. "Message" is read with a count of 5, and
// its fifth number is not used here.
QRect ListRect(const TSkinIni& ini, const char* key, int count)
{
    const QList<int> v = ini.IntegerList(kMain, QString::fromLatin1(key), count);
    return QRect(v[0], v[1], v[2], v[3]);
}

QPainterPath CutCorners(const QRectF& r, double cut)
{
    QPainterPath path;
    path.moveTo(r.left() + cut, r.top());
    path.lineTo(r.right() - cut, r.top());
    path.lineTo(r.right(), r.top() + cut);
    path.lineTo(r.right(), r.bottom() - cut);
    path.lineTo(r.right() - cut, r.bottom());
    path.lineTo(r.left() + cut, r.bottom());
    path.lineTo(r.left(), r.bottom() - cut);
    path.lineTo(r.left(), r.top() + cut);
    path.closeSubpath();
    return path;
}

} // namespace

// MainPicture reads the outline, form size, chat and message rectangles, so it has to run after
// they are set.
TSkinPainter::TSkinPainter(const TLook& look, const QByteArray& skinIni)
    : FLook(look), FIniBytes(skinIni), FIni(skinIni)
{
    FOutline = BuildMainRegion(FIni.Text(kMain, QStringLiteral("MainRegion")));
    const QList<int> form = FIni.IntegerList(kMain, QStringLiteral("FormRect"), 2);
    // FormRect gives the height first: "300,500" means 500 wide and 300 high.
    FForm = QSize(form[1], form[0]);
    FChat = ListRect(FIni, "MessageWindow", 4);
    FMessage = ListRect(FIni, "Message", 5);
    FSplitterWidth = FIni.IntegerOr(kMain, QStringLiteral("SplitterWidth"), 8);
    FMain = MainPicture();
}

// RGB888 has no alpha channel, so transparency survives only as the key colour.
QByteArray TSkinPainter::Bmp(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
    return bytes;
}

QSize TSkinPainter::ButtonSize(const QString& name) const
{
    // Options shrinks to the small size when the title sits within the top 8 pixels, which also
    // holds for a null TitleRect.
    if (name == u"Minimize" || name == u"Quit" || (name == u"Options" && FLook.TitleRect.top() < 8))
        return QSize(FLook.SmallButtonSize, FLook.SmallButtonSize);
    if (name == u"PostMessage")
        return QSize(FLook.PostWidth, FLook.InputButtonSize);
    if (name == u"Whisper" || name == u"Shout" || name == u"Think")
        return QSize(FLook.InputButtonSize, FLook.InputButtonSize);
    return QSize(FLook.ButtonSize, FLook.ButtonSize);
}

// Paints from back to front: gradient, glow, the two wells, a shade under each button, the title,
// and last the border, which overwrites whatever lies on or outside the outline.
QImage TSkinPainter::MainPicture() const
{
    QImage image(FForm, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient background(0, 0, 0, FForm.height());
    background.setColorAt(0, FLook.BackgroundTop);
    background.setColorAt(1, FLook.BackgroundBottom);
    p.fillRect(image.rect(), background);
    QRadialGradient glow(QPointF(FForm.width() * 0.2, 0), FForm.width() * 0.6);
    QColor light = FLook.Accent;
    light.setAlpha(40);
    glow.setColorAt(0, light);
    glow.setColorAt(1, Qt::transparent);
    p.fillRect(image.rect(), glow);
    p.setRenderHint(QPainter::Antialiasing);
    QColor edge = FLook.Border;
    edge.setAlpha(110);
    auto well = [&](const QRectF& r, double radius) {
        p.setPen(QPen(edge, 1));
        p.setBrush(FLook.Panel);
        if (FLook.Round)
            p.drawRoundedRect(r, radius, radius);
        else
            p.drawPath(CutCorners(r, radius));
    };
    // The frame is drawn outside the chat rectangle. The half pixel centres the 1-pixel pen on a
    // pixel: with the chat's left at 20 the line is centred at 15.5 and fills column 15 alone,
    // without blurring.
    well(QRectF(FChat).adjusted(-4.5, -4.5, 4.5, 4.5), 6);
    well(QRectF(FMessage).adjusted(-3.5, -3.5, 3.5, 3.5), 5);
    for (const char* name : TSkinDescription::kButtonNames) {
        const QString button = QString::fromLatin1(name);
        const QList<int> coord =
            FIni.IntegerList(QStringLiteral("buttons"), button + QStringLiteral("Coord"), 2);
        QColor shade = FLook.Panel;
        shade.setAlpha(120);
        p.setPen(Qt::NoPen);
        p.setBrush(shade);
        // The shade reaches further below the button than above it. A 36 by 36 button at (10, 10)
        // gets a shade from (8, 9) to (48, 49).
        const QRectF r(QPointF(coord[0], coord[1]), ButtonSize(button));
        p.drawRoundedRect(r.adjusted(-2, -1, 2, 3), 8, 8);
    }
    QFont title(QStringLiteral("DejaVu Sans"));
    // Two thirds of the title's height, but at least 12 pixels: a height of 30 gives 20, and 15
    // gives 12.
    title.setPixelSize(std::max(12, FLook.TitleRect.height() * 2 / 3));
    title.setBold(true);
    title.setLetterSpacing(QFont::PercentageSpacing, 104);
    p.setFont(title);
    p.setPen(QColor(0, 0, 0, 120));
    p.drawText(FLook.TitleRect.translated(1, 2), Qt::AlignLeft | Qt::AlignVCenter, FLook.Title);
    p.setPen(FLook.Text);
    p.drawText(FLook.TitleRect, Qt::AlignLeft | Qt::AlignVCenter, FLook.Title);
    // The painter must be finished before DrawBorder writes to the image's scan lines directly.
    p.end();
    DrawBorder(image);
    return image;
}

// Two rings along the outline: the accent on the edge, a dark line inside it.
void TSkinPainter::DrawBorder(QImage& image) const
{
    // Only a Shape outline has a region to follow; for other kinds the picture keeps its plain
    // rectangle.
    if (FOutline.Kind != TMainRegion::TKind::Shape)
        return;
    // Painting the region into a grey mask turns each later inside test into a single byte lookup.
    QImage mask(image.size(), QImage::Format_Grayscale8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setClipRegion(FOutline.Region);
        p.fillRect(mask.rect(), Qt::white);
    }
    // Points beyond the picture count as outside, so the rings also run along its edges where the
    // region touches them.
    auto inside = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < mask.width() && y < mask.height() && mask.constScanLine(y)[x] != 0;
    };
    // Steps to the nearest outside pixel, looking only left, right, up and down; 0 means more than
    // 3. If the outline starts at x 10, pixels 10 and 11 give 1 and 2 (border colour), 12 gives 3
    // (dark), and 13 keeps its painting, as long as no other edge is near.
    auto distance = [&](int x, int y) {
        for (int d = 1; d <= 3; ++d) {
            if (!inside(x - d, y) || !inside(x + d, y) || !inside(x, y - d) || !inside(x, y + d)) {
                return d;
            }
        }
        return 0;
    };
    QColor dark = FLook.BackgroundBottom.darker(160);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (!inside(x, y)) {
                line[x] = kKey;
                continue;
            }
            const int d = distance(x, y);
            if (d == 1 || d == 2)
                line[x] = FLook.Border.rgb();
            else if (d == 3)
                line[x] = dark.rgb();
        }
    }
}

// Frames are 0 off, 1 pressed, 2 hot and 3 normal. Pressed looks sunken because its gradient runs
// from dark to light and its icon moves one pixel right and down.
QImage TSkinPainter::ButtonFace(const QString& name, QSize size, int frame) const
{
    static const int kOff = 0, kPressed = 1, kHot = 2;
    QImage face(size, QImage::Format_ARGB32_Premultiplied);
    face.fill(Qt::transparent);
    QPainter p(&face);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor base = frame == kOff       ? FLook.FaceOff
                        : frame == kPressed ? FLook.FacePressed
                        : frame == kHot     ? FLook.FaceHot
                                            : FLook.Face;
    QLinearGradient fill(0, 0, 0, size.height());
    fill.setColorAt(0, frame == kPressed ? base.darker(115) : base.lighter(125));
    fill.setColorAt(1, frame == kPressed ? base.lighter(110) : base.darker(115));
    const QRectF r = QRectF(0.5, 0.5, size.width() - 1, size.height() - 1);
    QColor edge = frame == kHot ? FLook.Accent : FLook.Border;
    edge.setAlpha(frame == kOff ? 60 : frame == kHot ? 255 : 150);
    p.setPen(QPen(edge, 1));
    p.setBrush(fill);
    // A 36 by 36 button gets radius 9 when round, or corners cut by 6 when bevelled; the cut is
    // never below 3.
    const double radius = std::min(size.width(), size.height()) / 4.0;
    if (FLook.Round)
        p.drawRoundedRect(r, radius, radius);
    else
        p.drawPath(CutCorners(r, std::max(3.0, radius / 1.5)));
    const QColor icon = frame == kOff ? FLook.IconOff : frame == kHot ? FLook.Icon.lighter(115) : FLook.Icon;
    const double shift = frame == kPressed ? 1 : 0;
    const double side = std::min(size.width(), size.height()) * 0.66;
    QRectF box(0, 0, side, side);
    box.moveCenter(QPointF(size.width() / 2.0 + shift, size.height() / 2.0 + shift));
    DrawButtonIcon(p, name, box, icon);
    return face;
}

// Faces are drawn smooth, then laid over the background where the button sits, so the edge blends with
// the window; what stays transparent takes the key colour of the strip's bottom-left pixel.
QImage TSkinPainter::ButtonStrip(const QString& name, QPoint place) const
{
    const QSize size = ButtonSize(name);
    // The frames are stacked downwards, so a 36 by 36 button makes a strip of 36 by 144.
    QImage strip(size.width(), size.height() * kFrames, QImage::Format_RGB32);
    for (int frame = 0; frame < kFrames; ++frame) {
        // The blend below multiplies by alpha itself, so it needs colours that are not
        // premultiplied; otherwise alpha would count twice.
        const QImage face = ButtonFace(name, size, frame).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const QRgb f = face.pixel(x, y);
                const QPoint under = place + QPoint(x, y);
                const QRgb b = FMain.rect().contains(under) ? FMain.pixel(under) : 0xFF000000;
                const int a = qAlpha(f);
                QRgb out = kKey;
                // Pixels at least half opaque are blended and become solid, and the others take
                // the key. With alpha 128, a face value of 200 over 40 gives (200 * 128 + 40 *
                // 127) / 255 = 120.
                if (a >= 128) {
                    auto mix = [&](int c, int d) { return (c * a + d * (255 - a)) / 255; };
                    out = qRgb(mix(qRed(f), qRed(b)), mix(qGreen(f), qGreen(b)), mix(qBlue(f), qBlue(b)));
                    // A blended colour equal to the key would turn transparent, so its lowest blue
                    // bit is flipped, a change too small to see.
                    if (out == kKey)
                        out ^= 1;
                }
                strip.setPixel(x, frame * size.height() + y, out);
            }
        }
    }
    // This pixel defines the key colour, so it is set even where the face covers the corner.
    strip.setPixel(0, strip.height() - 1, kKey);
    return strip;
}

QImage TSkinPainter::Wall() const
{
    QImage image(FChat.size(), QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, image.height());
    sky.setColorAt(0, FLook.Panel);
    sky.setColorAt(1, FLook.BackgroundTop);
    p.fillRect(image.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    // The fixed seed starts the same sequence of numbers on each run.
    QRandomGenerator random(2000);
    for (int i = 0; i < 70; ++i) {
        QColor star = FLook.Text;
        star.setAlpha(60 + int(random.bounded(160)));
        p.setPen(Qt::NoPen);
        p.setBrush(star);
        const double r = 0.6 + random.bounded(1.2);
        p.drawEllipse(QPointF(random.bounded(image.width()), random.bounded(image.height())), r, r);
    }
    const QPointF moon(image.width() * 0.72, image.height() * 0.34);
    const double radius = std::min(image.width(), image.height()) * 0.16;
    QPainterPath disc;
    disc.addEllipse(moon, radius, radius);
    QPainterPath bite;
    bite.addEllipse(moon + QPointF(radius * 0.45, -radius * 0.3), radius * 0.85, radius * 0.85);
    p.setBrush(FLook.Accent);
    p.drawPath(disc.subtracted(bite));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    p.setPen(FLook.Text);
    // The letters grow as they rise to the right. With radius 48 they are 24, 36 and 48 pixels
    // high, starting 3.6 radii left of the moon's centre and ending 2.1 left of it.
    for (int i = 0; i < 3; ++i) {
        font.setPixelSize(int(radius * (0.5 + 0.25 * i)));
        p.setFont(font);
        p.drawText(QPointF(moon.x() - radius * (3.6 - 0.75 * i), moon.y() + radius * (1.3 - 0.7 * i)), "Z");
    }
    return image;
}

QImage TSkinPainter::Splitter() const
{
    // At least one pixel each way, because a QImage with a zero side is null and cannot be painted
    // on.
    QImage image(std::max(1, FSplitterWidth), std::max(1, FChat.height()), QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient bar(0, 0, image.width(), 0);
    bar.setColorAt(0, FLook.Face.darker(130));
    bar.setColorAt(0.5, FLook.Face.lighter(120));
    bar.setColorAt(1, FLook.Face.darker(130));
    p.fillRect(image.rect(), bar);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(FLook.Accent);
    for (int i = -2; i <= 2; ++i)
        p.drawEllipse(QPointF(image.width() / 2.0, image.height() / 2.0 + i * 7), 1.4, 1.4);
    return image;
}

QImage TSkinPainter::Arrow() const
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(FLook.Panel, 1.5));
    p.setBrush(FLook.Text);
    // The tip is at (1, 1), the hotspot that Entries passes for this cursor; move both together.
    p.drawPolygon(QPolygonF({{1, 1}, {1, 20}, {6, 15.5}, {9.5, 23}, {13, 21.5}, {9.5, 14}, {16, 14}}));
    return image;
}

QImage TSkinPainter::Hand() const
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath hand;
    // The pointing finger spans x 7 to 12 from y 1, and the hotspot (9, 1) in Entries lies on its
    // tip.
    hand.addRoundedRect(QRectF(7, 1, 5, 15), 2.5, 2.5);
    hand.addRoundedRect(QRectF(4, 12, 18, 13), 5, 5);
    for (double x : {12.0, 15.5, 19.0})
        hand.addRoundedRect(QRectF(x - 1, 9, 4.5, 9), 2, 2);
    p.setPen(QPen(FLook.Panel, 1.5));
    p.setBrush(FLook.Text);
    p.drawPath(hand.simplified());
    return image;
}

QList<QImage> TSkinPainter::BusyFrames() const
{
    QList<QImage> frames;
    for (int f = 0; f < 8; ++f) {
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < 8; ++i) {
            // Each frame turns the ring back by 45 degrees, so eight frames make a full turn and
            // the loop has no jump. In frame 2 the brightest dot is at -90 degrees, the top of the
            // ring; dot 7 is the faintest, with alpha 59.
            const double a = (i - f) * M_PI / 4;
            QColor dot = FLook.Accent;
            dot.setAlpha(i == 0 ? 255 : 255 - i * 28);
            p.setPen(QPen(FLook.Panel, 1));
            p.setBrush(dot);
            p.drawEllipse(QPointF(16 + 10 * std::cos(a), 16 + 10 * std::sin(a)), 3, 3);
        }
        frames.append(image);
    }
    return frames;
}

TSkinPainter::TEntries TSkinPainter::Entries()
{
    TEntries entries{{QStringLiteral("skin.ini"), FIniBytes}};
    for (const char* name : TSkinDescription::kButtonNames) {
        const QString button = QString::fromLatin1(name);
        const QList<int> coord =
            FIni.IntegerList(QStringLiteral("buttons"), button + QStringLiteral("Coord"), 2);
        const QString file = FIni.FileName(QStringLiteral("buttons"), button);
        entries.append({file, Bmp(ButtonStrip(button, QPoint(coord[0], coord[1])))});
    }
    entries.append({FIni.FileName(kMain, QStringLiteral("Main")), Bmp(FMain)});
    entries.append({FIni.FileName(kMain, QStringLiteral("Wall")), Bmp(Wall())});
    entries.append({FIni.FileName(kMain, QStringLiteral("Splitter")), Bmp(Splitter())});
    const QString cursors = QStringLiteral("cursors");
    // A cursor with no file name is skipped, and so is one whose file is already listed. Busy and
    // Working can thus name the same file, which is stored once.
    auto add = [&](const QString& key, const QByteArray& bytes) {
        const QString file = FIni.Text(cursors, key);
        const bool known =
            std::any_of(entries.cbegin(), entries.cend(), [&](const auto& e) { return e.first == file; });
        if (!file.isEmpty() && !known)
            entries.append({file, bytes});
    };
    add(QStringLiteral("Normal"), CurFile(Arrow(), QPoint(1, 1)));
    add(QStringLiteral("Link"), CurFile(Hand(), QPoint(9, 1)));
    // Six jiffies are a tenth of a second per frame, so one turn takes 0.8 seconds.
    const QByteArray busy = AniFile(BusyFrames(), QPoint(16, 16), 6);
    add(QStringLiteral("Busy"), busy);
    add(QStringLiteral("Working"), busy);
    return entries;
}

QImage TSkinPainter::Preview(const QImage& window, const QColor& background)
{
    QImage preview(200, 200, QImage::Format_RGB32);
    preview.fill(background);
    // Fits the window into 196 by 196, leaving a margin of at least 2 pixels. A window of 800 by
    // 600 becomes 196 by 147 and is drawn at (2, 26).
    const QImage scaled = window.scaled(196, 196, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter p(&preview);
    p.drawImage((200 - scaled.width()) / 2, (200 - scaled.height()) / 2, scaled);
    return preview;
}
