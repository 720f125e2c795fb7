/*
 * Fills the area inside the frame with the current colour and emits Clicked for a left-button
 * release within the widget.
 */
#include "TColorSwatch.h"

#include <QMouseEvent>
#include <QPainter>

TColorSwatch::TColorSwatch(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setCursor(Qt::PointingHandCursor);
}

void TColorSwatch::SetColor(const QColor& color)
{
    FColor = color;
    update();
}

void TColorSwatch::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(contentsRect(), FColor);
    // The painter must end first, since QFrame::paintEvent opens its own and a widget allows one
    // active painter at a time.
    painter.end();
    QFrame::paintEvent(event);
}

void TColorSwatch::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Clicked();
    QFrame::mouseReleaseEvent(event);
}
