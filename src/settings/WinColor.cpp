/*
 * Maps colour integers to QColor and back. A negative value is looked up by index in a table of
 * palette roles, while any other is split into red, green and blue bytes, lowest byte first. The
 * way back writes plain RGB, so a system colour that is read and written again becomes the fixed
 * colour it had at that moment.
 */
#include "WinColor.h"

#include <QGuiApplication>
#include <QPalette>

#include <array>

namespace {

struct TSystemColor
{
    QPalette::ColorGroup Group;
    QPalette::ColorRole Role;
};

constexpr QPalette::ColorGroup kActive = QPalette::Active;
constexpr QPalette::ColorGroup kDisabled = QPalette::Disabled;

// By COLOR_* index, the nearest role of the desktop palette.
constexpr std::array<TSystemColor, 31> kSystemColors = {{
    {kActive, QPalette::Mid},             // SCROLLBAR
    {kActive, QPalette::Dark},            // BACKGROUND
    {kActive, QPalette::Highlight},       // ACTIVECAPTION
    {kActive, QPalette::Mid},             // INACTIVECAPTION
    {kActive, QPalette::Window},          // MENU
    {kActive, QPalette::Base},            // WINDOW
    {kActive, QPalette::Shadow},          // WINDOWFRAME
    {kActive, QPalette::WindowText},      // MENUTEXT
    {kActive, QPalette::Text},            // WINDOWTEXT
    {kActive, QPalette::HighlightedText}, // CAPTIONTEXT
    {kActive, QPalette::Window},          // ACTIVEBORDER
    {kActive, QPalette::Window},          // INACTIVEBORDER
    {kActive, QPalette::Dark},            // APPWORKSPACE
    {kActive, QPalette::Highlight},       // HIGHLIGHT
    {kActive, QPalette::HighlightedText}, // HIGHLIGHTTEXT
    {kActive, QPalette::Button},          // BTNFACE
    {kActive, QPalette::Dark},            // BTNSHADOW
    {kDisabled, QPalette::Text},          // GRAYTEXT
    {kActive, QPalette::ButtonText},      // BTNTEXT
    {kDisabled, QPalette::WindowText},    // INACTIVECAPTIONTEXT
    {kActive, QPalette::Light},           // BTNHIGHLIGHT
    {kActive, QPalette::Shadow},          // 3DDKSHADOW
    {kActive, QPalette::Midlight},        // 3DLIGHT
    {kActive, QPalette::ToolTipText},     // INFOTEXT
    {kActive, QPalette::ToolTipBase},     // INFOBK
    {kActive, QPalette::Button},          // unused index 25
    {kActive, QPalette::Link},            // HOTLIGHT
    {kActive, QPalette::Highlight},       // GRADIENTACTIVECAPTION
    {kActive, QPalette::Mid},             // GRADIENTINACTIVECAPTION
    {kActive, QPalette::Highlight},       // MENUHILIGHT
    {kActive, QPalette::Window},          // MENUBAR
}};

QColor SystemColor(unsigned index)
{
    // The table ends at index 30; anything above gives black instead of a read past the end.
    if (index >= kSystemColors.size())
        return QColor(Qt::black);
    // Without an application object a default palette is used. The palette is fetched on each
    // call, so a later desktop change shows in the next lookup.
    const QPalette palette = qGuiApp ? QGuiApplication::palette() : QPalette();
    return palette.color(kSystemColors[index].Group, kSystemColors[index].Role);
}

} // namespace

QColor ColorFromWin(int value)
{
    const auto bits = static_cast<unsigned>(value);
    // The low 24 bits are the index: -2147483643 is 0x80000005, so index 5, the Base role.
    if (value < 0)
        return SystemColor(bits & 0xFFFFFFu);
    // 255 gives pure red and 16711680 (0xFF0000) pure blue; bits 24 to 30 are ignored.
    return QColor(static_cast<int>(bits & 0xFF), static_cast<int>((bits >> 8) & 0xFF),
                  static_cast<int>((bits >> 16) & 0xFF));
}

int ColorToWin(const QColor& color)
{
    const QColor rgb = color.toRgb();
    // Alpha is dropped and the top byte stays 0, so the result is never negative and cannot be
    // read back as a system colour. Red 255, green 128, blue 0 gives 255 + 32768 = 33023.
    return rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16);
}
