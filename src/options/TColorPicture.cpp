/*
 * Shows an image at its own size and turns mouse events into signals carrying points inside it.
 * Because the widget is exactly as large as the image, widget coordinates serve directly as pixel
 * coordinates.
 */
#include "TColorPicture.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

TColorPicture::TColorPicture(QImage image, QWidget* parent) : QWidget(parent), FImage(std::move(image))
{
    setFixedSize(FImage.size());
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
}

QColor TColorPicture::ColorAt(QPoint point) const
{
    return FImage.pixelColor(Clamp(point));
}

void TColorPicture::Confine()
{
    FConfined = true;
    // The grab delivers moves from outside the widget too, which mouseMoveEvent needs to bring the
    // pointer back.
    grabMouse();
}

void TColorPicture::Release()
{
    FConfined = false;
    releaseMouse();
}

QPoint TColorPicture::Clamp(QPoint point) const
{
    // The image must not be empty: std::clamp requires an upper bound no lower than 0.
    return {std::clamp(point.x(), 0, FImage.width() - 1), std::clamp(point.y(), 0, FImage.height() - 1)};
}

void TColorPicture::paintEvent(QPaintEvent*)
{
    QPainter(this).drawImage(0, 0, FImage);
}

void TColorPicture::mousePressEvent(QMouseEvent* event)
{
    emit MouseDown(Clamp(event->position().toPoint()));
}

void TColorPicture::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const QPoint inside = Clamp(point);
    if (FConfined && inside != point)
        QCursor::setPos(mapToGlobal(inside));
    emit MouseMove(inside);
}

void TColorPicture::mouseReleaseEvent(QMouseEvent* event)
{
    emit MouseUp(Clamp(event->position().toPoint()));
}
