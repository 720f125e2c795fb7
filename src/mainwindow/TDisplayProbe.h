#pragma once

#include <QString>

// Whether the display the program would open answers, asked before the application exists: Qt ends
// a program it cannot give a display with an abort.
class TDisplayProbe
{
public:
    // Empty when a display answers or the platform needs none (offscreen); else the one line to print.
    // platform is the one asked for on the command line or in QT_QPA_PLATFORM, empty for Qt's choice.
    static QString Problem(const QString& platform);
};
