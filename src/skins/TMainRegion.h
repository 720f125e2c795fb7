#pragma once

#include <QList>
#include <QRegion>
#include <QString>

// The window outline a "MainRegion" expression gives: terms separated by "!", each an optional
// operator and a blank, then a shape and its numbers, combined strictly left to right.
struct TMainRegion
{
    enum class TKind
    {
        NoChange, // empty expression: the window keeps the outline it has
        NoRegion, // the window is shown as its full rectangle
        Shape,
    };

    TKind Kind = TKind::NoChange;
    QRegion Region;

    static constexpr qsizetype kMaxExpressionLength = 2047;
    static constexpr qsizetype kMaxPolygonPoints = 65536;

    // Throws TSkinError for a recognised shape whose numbers are missing or malformed. When made is
    // given, every region made is appended to it, the initial empty one first (for inspection: each
    // is a copy).
    static TMainRegion Build(const QString& expression, QList<QRegion>* made = nullptr);
};

inline TMainRegion BuildMainRegion(const QString& expression, QList<QRegion>* made = nullptr)
{
    return TMainRegion::Build(expression, made);
}
