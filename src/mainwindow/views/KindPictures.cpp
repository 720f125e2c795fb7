/*
 * Paints a small picture for each message kind from plain shapes and shares the finished images.
 * The first call to KindPicture runs every painter in kDrawers once and keeps the results in a
 * static array, which later calls only index. KindPictureUrl puts the same kind number into a
 * name, so a reader of that name can find the picture again.
 */
#include "KindPictures.h"

#include <QPainter>
#include <QPainterPath>

#include <array>

namespace {

using TDraw = void (*)(QPainter&);

void Bubble(QPainter& p, const QColor& color, const QRectF& body)
{
    QPainterPath path;
    path.addRoundedRect(body, 3, 3);
    path.moveTo(body.left() + 3, body.bottom());
    path.lineTo(body.left() + 2, body.bottom() + 3);
    path.lineTo(body.left() + 7, body.bottom());
    // Simplifying merges body and tail into one outline. For a body of {1, 2, 14, 9} the bottom is
    // 11 and the tail's tip is at (3, 14), still inside the 16 pixels.
    p.fillPath(path.simplified(), color);
}

void DrawBasic(QPainter& p)
{
    Bubble(p, Qt::white, {1, 2, 14, 9});
}

void DrawPrivate(QPainter& p)
{
    p.setPen(QPen(QColor(255, 220, 0), 1.2));
    p.drawRect(QRectF(1.5, 3.5, 13, 9));
    p.drawPolyline(QPolygonF({{1.5, 3.5}, {8, 9}, {14.5, 3.5}}));
}

void DrawRequest(QPainter& p)
{
    p.setBrush(QColor(255, 140, 0));
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF({{2, 6}, {9, 6}, {9, 2}, {15, 8}, {9, 14}, {9, 10}, {2, 10}}));
}

void DrawWhisper(QPainter& p)
{
    Bubble(p, QColor(150, 150, 150), {1, 2, 14, 9});
    p.setBrush(Qt::black);
    p.setPen(Qt::NoPen);
    for (int x : {4, 8, 12})
        p.drawEllipse(QPointF(x, 6.5), 1.2, 1.2);
}

void DrawShout(QPainter& p)
{
    Bubble(p, QColor(230, 30, 30), {1, 1, 14, 10});
    p.fillRect(QRectF(7, 2.5, 2, 5), Qt::white);
    p.fillRect(QRectF(7, 8.5, 2, 1.5), Qt::white);
}

void DrawThink(QPainter& p)
{
    p.setBrush(QColor(120, 190, 255));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(5, 6), 4, 3.5);
    p.drawEllipse(QPointF(10.5, 5), 4.5, 4);
    p.drawEllipse(QPointF(8, 8), 4, 3);
    p.drawEllipse(QPointF(4, 12.5), 1.5, 1.5);
    p.drawEllipse(QPointF(2, 14.5), 1, 1);
}

void DrawSystem(QPainter& p)
{
    p.setBrush(QColor(40, 200, 80));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.fillRect(QRectF(7, 3, 2, 2), Qt::black);
    p.fillRect(QRectF(7, 6, 2, 7), Qt::black);
}

// The order must follow the numbers of TMessageKind, because MakePictures picks the drawer by
// index.
constexpr std::array<TDraw, kKindCount> kDrawers = {
    DrawBasic, DrawPrivate, DrawRequest, DrawWhisper, DrawShout, DrawThink, DrawSystem,
};

std::array<QImage, kKindCount> MakePictures()
{
    std::array<QImage, kKindCount> pictures;
    for (int kind = 0; kind < kKindCount; ++kind) {
        QImage image(kKindPictureSize, kKindPictureSize, QImage::Format_RGB32);
        // A new QImage holds uninitialised pixels, and the drawers cover only part of it.
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        kDrawers[kind](painter);
        pictures[kind] = image;
    }
    return pictures;
}

} // namespace

const QImage& KindPicture(TMessageKind kind)
{
    static const std::array<QImage, kKindCount> pictures = MakePictures();
    // A kind past the table gets the system picture instead of reading outside the array.
    return pictures[kind < kKindCount ? kind : mkSystem];
}

QUrl KindPictureUrl(TMessageKind kind)
{
    // Kind 3 gives "quillo-kind:3", whose path is the number alone.
    return QUrl(QStringLiteral("quillo-kind:%1").arg(int(kind)));
}
