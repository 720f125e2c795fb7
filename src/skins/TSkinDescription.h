#pragma once

#include "TMainRegion.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>

class TSkinArchive;

// A package read as LoadSkin reads it, into plain data, for the skin authors' checker and renderer.
// Reading goes on past a failing value, noting each problem, so one run reports them all.
struct TSkinDescription
{
    static constexpr int kButtons = 17;
    static const std::array<const char*, kButtons> kButtonNames;

    struct TButton
    {
        QImage Strip;
        QPoint Place;
    };

    std::array<TButton, kButtons> Buttons;
    TMainRegion Outline;
    QSize Form;
    QRect ChatArea;
    QRect MessageLine;
    int MessageFontSize = 0;
    int Color = 0xFFFFFF;
    int SelectedColor = 0x00FFFF;
    int BackgroundColor = 0;
    QString FontName = QStringLiteral("Arial");
    int FontHeight = 10;
    QImage Wall;
    QImage Main;
    QImage Splitter;
    int SplitterWidth = 8;
    QStringList FontFiles;

    // Problems that fail the skin, each naming section, key and value.
    QStringList Errors;
    // Things LoadSkin passes over silently (a cursor that does not load, a font file that is missing).
    QStringList Notes;

    bool Applies() const { return Errors.isEmpty(); }

    static TSkinDescription Read(const TSkinArchive& archive);
};
