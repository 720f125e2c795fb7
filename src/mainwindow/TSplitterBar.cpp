/*
 * Paints a picture on black and turns a left-button drag into signals; the bar does not move
 * itself.
 */
#include "TSplitterBar.h"

#include <QMouseEvent>
#include <QPainter>

// Only a reference to picture is kept, so the image must outlive the bar.
TSplitterBar::TSplitterBar(const QImage& picture, QWidget* parent) : QWidget(parent), FPicture(picture)
{
    setCursor(Qt::SplitHCursor);
}

void TSplitterBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!FPicture.isNull())
        p.drawImage(0, 0, FPicture);
}

void TSplitterBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    FDragging = true;
    // Screen coordinates, because a bar moved during the drag would shift its own coordinates
    // under the pointer.
    FPressX = qRound(event->globalPosition().x());
}

void TSplitterBar::mouseMoveEvent(QMouseEvent* event)
{
    if (FDragging)
        emit Dragged(qRound(event->globalPosition().x()) - FPressX);
}

void TSplitterBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (!FDragging || event->button() != Qt::LeftButton)
        return;
    FDragging = false;
    emit Released();
}
