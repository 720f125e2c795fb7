#pragma once

#include <QString>
#include <QStringView>

// A typed line holds 255 characters; far more than that is a peer's attempt to stall the layout.
// 300 lines this long in 30-point letters, even one letter to a row, stay within the 2^25 pixels
// that Qt's fixed-point layout can hold.
inline constexpr qsizetype kShownLength = 2000;
inline constexpr QChar kCutMark = u'\u2026';
// Invisible, and where the layout may wrap a run too long for a line.
inline constexpr QChar kBreakChance = u'\u200B';

struct TShownText
{
    QString Text;
    bool Cut; // Text is the start of the line, at most kShownLength; the mark is the caller's to add
};

// What the view shows of a line: control characters removed, a tab or a line break a blank (so one
// frame stays one line), cut to kShownLength.
TShownText ShownText(QStringView line);

// `text` with a break chance every few characters of a run too long to wrap at a word's end: Qt
// wraps such a run anywhere only by scanning the rest of it for every line, quadratic in its length.
QString WithBreakChances(QStringView text);
QString WithoutBreakChances(QString text);
