#pragma once

#include <QColor>
#include <QFont>

// A font as the font string carries it: face, size in points and style in the font, colour beside it.
struct TFontSpec
{
    QFont Font;
    QColor Color = Qt::black;
};
