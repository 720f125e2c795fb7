/*
 * Emits Clicked for a left-button release inside the label; releasing outside cancels the click.
 */
#include "TClickablePicture.h"

#include <QMouseEvent>

void TClickablePicture::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Clicked();
    QLabel::mouseReleaseEvent(event);
}
