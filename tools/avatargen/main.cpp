// Draws the shipped avatars and writes them as GIFs: avatargen <folder> [--sheet <png>].
#include "AvatarArt.h"
#include "GifEncoder.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>

#include <cstdio>

namespace {

constexpr int kSize = 38;
constexpr int kRowHeight = 39;
constexpr int kSheetColumns = 6;
constexpr int kSheetScale = 4;

// GIF has one-bit transparency: edge pixels that are mostly covered are blended onto the white the
// gallery draws behind every avatar, the rest become transparent.
QImage Flatten(const QImage& drawn)
{
    // Undoes the premultiplied alpha that Render draws with, so blend weighs the true colour.
    QImage flat = drawn.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < flat.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(flat.scanLine(y));
        for (int x = 0; x < flat.width(); ++x) {
            const int a = qAlpha(row[x]);
            // Black at alpha 200 becomes 55, and alpha 255 leaves the colour as it is.
            const auto blend = [a](int c) { return (c * a + 255 * (255 - a)) / 255; };
            // The limit has to match IsTransparent in the encoder; pixels that are kept come out
            // fully opaque.
            row[x] = a < 128 ? 0 : qRgb(blend(qRed(row[x])), blend(qGreen(row[x])), blend(qBlue(row[x])));
        }
    }
    return flat;
}

QImage Render(const TAvatarArt& art)
{
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    art.Draw(painter);
    painter.end();
    return Flatten(image);
}

// Stops at the first file that can't be opened or written and leaves the earlier ones in place. A
// single frame per file means no looping block.
bool WriteAll(const QDir& folder)
{
    for (const TAvatarArt& art : AvatarArt()) {
        QFile file(folder.filePath(QString::fromLatin1(art.name) + QStringLiteral(".gif")));
        if (!file.open(QIODevice::WriteOnly) || file.write(EncodeGif({Render(art)})) < 0) {
            std::fprintf(stderr, "avatargen: cannot write %s\n", qPrintable(file.fileName()));
            return false;
        }
    }
    return true;
}

// The written files read back through Qt, in list rows of the user list's height, over a skin colour.
bool WriteSheet(const QDir& folder, const QString& sheetPath)
{
    const int count = int(AvatarArt().size());
    // Rounds up, so 7 avatars take 2 rows.
    const int rows = (count + kSheetColumns - 1) / kSheetColumns;
    QImage sheet((kSize + 4) * kSheetColumns, kRowHeight * rows, QImage::Format_RGB32);
    sheet.fill(QColor(0x5a, 0x6e, 0x8c));
    QPainter painter(&sheet);
    for (int i = 0; i < count; ++i) {
        QImageReader reader(folder.filePath(QString::fromLatin1(AvatarArt()[std::size_t(i)].name) + ".gif"),
                            "gif");
        // A failed read gives a null image, which draws nothing and leaves the white square bare.
        const QImage avatar = reader.read();
        const QPoint at((i % kSheetColumns) * (kSize + 4), (i / kSheetColumns) * kRowHeight);
        // White is what Flatten blended the edges onto, so they meet it without a fringe.
        painter.fillRect(QRect(at, QSize(kSize, kSize)), Qt::white);
        painter.drawImage(at, avatar);
    }
    painter.end();
    // The default scaling doesn't smooth, so each pixel stays visible as a 4 by 4 block.
    return sheet.scaled(sheet.size() * kSheetScale).save(sheetPath);
}

} // namespace

// Exits with 2 on wrong arguments and 1 when the folder, an avatar or the sheet can't be written.
// The sheet comes last because it reads the files WriteAll has just made.
int main(int argc, char** argv)
{
    // Must precede QGuiApplication, which picks its platform on construction. Offscreen lets the
    // tool run without a display, and a value already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2 && !(args.size() == 4 && args[2] == QStringLiteral("--sheet"))) {
        std::fprintf(stderr, "usage: avatargen <folder> [--sheet <png>]\n");
        return 2;
    }
    const QDir folder(args[1]);
    if (!QDir().mkpath(folder.path()) || !WriteAll(folder))
        return 1;
    if (args.size() == 4 && !WriteSheet(folder, args[3])) {
        std::fprintf(stderr, "avatargen: cannot write the sheet %s\n", qPrintable(args[3]));
        return 1;
    }
    return 0;
}
