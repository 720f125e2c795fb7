#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class TSkinIni;

// Every size and place a skin gives, held to what a window can take before any widget sees it: sizes
// 1 to kMaxSkinSize, places inside the window. A value outside fails the skin with TSkinError, so the
// client and the authors' checker agree on what applies, and no geometry sum can overflow.
inline constexpr int kMaxSkinSize = 4096;
// Outline shapes may reach past the window's edges (a cut-out half outside), by at most one window.
inline constexpr int kMinShapeCoordinate = -kMaxSkinSize;
inline constexpr int kMaxShapeCoordinate = 2 * kMaxSkinSize;

struct TSkinMessageLine
{
    QRect Place;
    int FontSize = 0; // points
};

// [main] FormRect, height first.
QSize ReadSkinForm(const TSkinIni& ini);
// [buttons] <name>Coord: the button's top-left corner, inside the form.
QPoint ReadSkinButtonPlace(const TSkinIni& ini, const QString& name, QSize form);
// [main] MessageWindow, wholly inside the form.
QRect ReadSkinChatArea(const TSkinIni& ini, QSize form);
// [main] Message, wholly inside the form, with its font size.
TSkinMessageLine ReadSkinMessageLine(const TSkinIni& ini, QSize form);
// [main] SplitterWidth; a malformed value gives 8.
int ReadSkinSplitterWidth(const TSkinIni& ini);
// [options] FontHeight; a malformed value gives 10.
int ReadSkinFontHeight(const TSkinIni& ini);
