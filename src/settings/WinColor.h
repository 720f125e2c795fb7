#pragma once

#include <QColor>

// Windows colour integers: 0x00BBGGRR, or a system colour (0x80000000 | COLOR_* index) when negative.
QColor ColorFromWin(int value);
int ColorToWin(const QColor& color);
