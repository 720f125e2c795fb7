#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

// Draws the icon of a skinned button (by its name in [buttons]) into box, in one colour.
void DrawButtonIcon(QPainter& painter, const QString& button, const QRectF& box, const QColor& colour);
