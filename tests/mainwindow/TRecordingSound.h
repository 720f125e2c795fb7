#pragma once

#include "TSoundOutput.h"

#include <QStringList>

// Records what would be played instead of playing it.
class TRecordingSound : public TSoundOutput
{
public:
    void PlayWave(const QString& fileName) override { Played << QStringLiteral("wave:") + fileName; }
    void PlayMelody(TPresetSound melody) override { Played << QStringLiteral("melody:%1").arg(int(melody)); }
    void Beep() override { Played << QStringLiteral("beep"); }

    QStringList Played;
};
