#pragma once

#include "TSkinDescription.h"

#include <QImage>

// Draws a dressed main window without a display: background, buttons in their normal frame, the chat
// area with splitter and user list, the input line; transparent outside the outline.
class TSkinRenderer
{
public:
    static constexpr int kUserListWidth = 140;

    static QImage Render(const TSkinDescription& skin);
    // The button's normal frame, keyed transparent by the strip's bottom-left pixel.
    static QImage NormalFrame(const QImage& strip);
};
