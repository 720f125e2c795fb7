#pragma once

#include <QColor>
#include <QRect>
#include <QString>

// The palette and style a skin is painted with, from its look.ini.
struct TLook
{
    QString Title;
    bool Round = true;
    QColor BackgroundTop, BackgroundBottom, Border, Panel, Face, FaceHot, FacePressed, FaceOff, Icon, IconOff,
        Accent, Text;
    int ButtonSize = 36;
    int SmallButtonSize = 26;
    int InputButtonSize = 32;
    int PostWidth = 72;
    QRect TitleRect;

    static TLook Read(const QString& path);
};
