/*
 * Paints black, then the picture at its own height against the bottom edge; a null picture leaves
 * only black.
 */
#include "TWallPanel.h"

#include <QPainter>

TWallPanel::TWallPanel(const QImage& picture, QWidget* parent) : QWidget(parent), FPicture(picture) {}

void TWallPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (FPicture.isNull())
        return;
    p.drawImage(QRect(0, height() - FPicture.height(), width(), FPicture.height()), FPicture);
}
