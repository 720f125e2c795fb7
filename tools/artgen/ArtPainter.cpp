/*
 * Paints the program's pictures from shapes, gradients and text, with no image files read. The
 * picture functions make an image, open a painter on it and call the small painters in order from
 * back to front, so later parts cover earlier ones. The small painters set the pen and brush they
 * need and leave them changed. PaintTrayFrame works on any painter, and TrayFrame wraps it with an
 * image and a scale.
 */
#include "ArtPainter.h"

#include "ArtworkSizes.h"
#include "SplashOutline.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <array>

namespace ArtPainter {
namespace {
using Artwork::kCursorSize;
using Artwork::kLampSize;
using Artwork::kSplashHeight;
using Artwork::kSplashWidth;
using Artwork::kTrayFrameCount;

// A square picture to paint on, transparent where nothing is painted.
QImage Transparent(int side)
{
    // A new QImage holds uninitialised memory, so it has to be filled before anything is painted
    // on it.
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QPolygon SplashPolygon()
{
    QPolygon polygon;
    for (const TOutlinePoint& point : kSplashOutline)
        polygon << QPoint(point.X, point.Y);
    return polygon;
}

// The control points are fractions of the length, so the same feather serves the splash and the
// tray. With tip (5, 13) and length 10 the top lies at (10.5, 3), since y grows downwards.
void PaintQuill(QPainter& p, const QPointF& tip, double length, const QColor& colour)
{
    // A feather leaning right: a curved vane around a straight shaft.
    const QPointF top = tip + QPointF(length * 0.55, -length);
    QPainterPath vane(tip);
    vane.cubicTo(tip + QPointF(length * 0.05, -length * 0.55), top + QPointF(-length * 0.45, length * 0.2),
                 top);
    vane.cubicTo(top + QPointF(length * 0.05, length * 0.45), tip + QPointF(length * 0.45, -length * 0.3),
                 tip + QPointF(length * 0.08, -length * 0.08));
    vane.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(vane);
    p.setPen(QPen(colour.darker(160), 1.5));
    p.drawLine(tip, top);
}

// Fills the same outline twice and then strokes it: the sky, a translucent glow that fades to
// nothing 140 pixels from its centre, and the border. The border goes last so that neither fill
// covers its inner half.
void PaintSplashBody(QPainter& p)
{
    const QPolygon outline = SplashPolygon();
    QLinearGradient sky(0, 20, 0, 252);
    sky.setColorAt(0, QColor(38, 62, 130));
    sky.setColorAt(1, QColor(14, 18, 48));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawPolygon(outline, Qt::WindingFill);

    QRadialGradient glow(QPointF(120, 90), 140);
    glow.setColorAt(0, QColor(120, 160, 255, 110));
    glow.setColorAt(1, QColor(120, 160, 255, 0));
    p.setBrush(glow);
    p.drawPolygon(outline, Qt::WindingFill);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(200, 214, 255), 3));
    p.drawPolygon(outline, Qt::WindingFill);
}

void PaintSplashTitle(QPainter& p)
{
    PaintQuill(p, QPointF(112, 112), 62, QColor(245, 240, 220));
    QFont title("Arial", 20, QFont::Bold);
    p.setFont(title);
    p.setPen(QColor(255, 255, 255));
    // The title and the line below it share a box 244 wide starting at 20, so both are centred on
    // the same axis.
    p.drawText(QRect(20, 178, 244, 30), Qt::AlignCenter, QStringLiteral("Quillo 2000"));
    QFont sub("Arial", 8);
    p.setFont(sub);
    p.setPen(QColor(170, 186, 230));
    p.drawText(QRect(20, 208, 244, 16), Qt::AlignCenter, QStringLiteral("chat"));
}

void PaintLampSockets(QPainter& p)
{
    p.setPen(QPen(QColor(8, 10, 28), 1));
    p.setBrush(QColor(24, 28, 60));
    // The rectangle is one pixel smaller than the lamp because the 1-wide pen adds half a pixel on
    // each side, which brings the socket back to kLampSize.
    for (const TOutlinePoint& place : kSplashLampPlaces)
        p.drawEllipse(QRect(QPoint(place.X, place.Y), QSize(kLampSize, kLampSize)).adjusted(0, 0, -1, -1));
}

// The light spot sits at (6, 5), up and left of the middle at (8, 8), which makes the disc look
// round. The 15-wide ellipse starts at 0.5, so with its pen it fills the 16 by 16 grid exactly.
void PaintTrayDisc(QPainter& p, const QColor& colour)
{
    QRadialGradient fill(QPointF(6, 5), 10);
    fill.setColorAt(0, colour.lighter(150));
    fill.setColorAt(1, colour.darker(130));
    p.setPen(QPen(colour.darker(220), 1));
    p.setBrush(fill);
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
}
} // namespace

QImage SplashPicture()
{
    QImage image(kSplashWidth, kSplashHeight, QImage::Format_ARGB32_Premultiplied);
    // What lies outside the outline stays black.
    image.fill(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    PaintSplashBody(p);
    PaintSplashTitle(p);
    PaintLampSockets(p);
    return image;
}

QImage LampPicture()
{
    QImage image = Transparent(kLampSize);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient light(QPointF(3.5, 3.5), 6);
    light.setColorAt(0, QColor(255, 255, 210));
    light.setColorAt(0.5, QColor(255, 196, 40));
    light.setColorAt(1, QColor(190, 90, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(light);
    p.drawEllipse(QRectF(0.5, 0.5, 9, 9));
    return image;
}

void PaintTrayFrame(QPainter& p, int index)
{
    // An index outside the range shows the disconnected frame.
    if (index < 0 || index >= kTrayFrameCount)
        index = 1;
    p.setRenderHint(QPainter::Antialiasing);
    if (index == 0) {
        PaintTrayDisc(p, QColor(40, 170, 70));
        PaintQuill(p, QPointF(5, 13), 10, Qt::white);
    } else if (index == 1) {
        PaintTrayDisc(p, QColor(120, 120, 128));
        PaintQuill(p, QPointF(5, 13), 10, QColor(215, 215, 215));
    } else {
        // The swing runs 3, 4, 5, 2: middle, right, middle, left.
        static constexpr std::array<double, 4> kSwing = {3.0, 8.0, 13.0, 8.0};
        PaintTrayDisc(p, QColor(220, 170, 30));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 30, 0));
        // Frames 2, 3, 4 and 5 take entries 0 to 3 of the table, so the dot stands at x 3, 8, 13
        // and 8. The index is at least 2 here, and the remainder keeps the lookup inside the
        // table.
        p.drawEllipse(QPointF(kSwing[static_cast<std::size_t>((index - 2) % 4)], 8), 2.5, 2.5);
    }
}

QImage TrayFrame(int index, int side)
{
    QImage image = Transparent(side);
    QPainter p(&image);
    // Drawn as shapes on a 16 by 16 grid, so any size is as sharp as the first.
    p.scale(side / double(kTraySize), side / double(kTraySize));
    PaintTrayFrame(p, index);
    return image;
}

QImage HourglassCursor()
{
    QImage image = Transparent(kCursorSize);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPen outline(Qt::black, 1.5);
    // Two glass bulbs meeting at the waist, sand in the lower one, between two bars.
    QPainterPath glass;
    // The path runs clockwise from the top left. The two sides come closest at y 16, where they
    // stand at x 15 and 17, leaving a neck 2 wide.
    glass.moveTo(9, 5);
    glass.lineTo(23, 5);
    glass.cubicTo(23, 11, 18, 14, 17, 16);
    glass.cubicTo(18, 18, 23, 21, 23, 27);
    glass.lineTo(9, 27);
    glass.cubicTo(9, 21, 14, 18, 15, 16);
    glass.cubicTo(14, 14, 9, 11, 9, 5);
    glass.closeSubpath();
    p.setPen(outline);
    p.setBrush(QColor(235, 240, 250));
    p.drawPath(glass);
    QPainterPath sand;
    sand.moveTo(16, 19);
    sand.cubicTo(19, 21, 22, 23, 22, 26);
    sand.lineTo(10, 26);
    sand.cubicTo(10, 23, 13, 21, 16, 19);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 170, 30));
    p.drawPath(sand);
    p.setPen(outline);
    p.setBrush(QColor(150, 90, 30));
    // The bars are drawn last so that they cover the flat ends of the glass at y 5 and y 27.
    p.drawRect(QRectF(7, 2.5, 18, 3));
    p.drawRect(QRectF(7, 26.5, 18, 3));
    return image;
}
} // namespace ArtPainter
