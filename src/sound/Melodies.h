#pragma once

#include "TSoundOutput.h"

#include <QString>

#include <array>
#include <span>

struct TNote
{
    int Frequency; // Hz; 1 is silence
    int Duration;  // ms
};

inline constexpr int kSilence = 1;
inline constexpr std::array<TNote, 3> kMelodyOK = {{{932, 100}, {988, 100}, {1046, 100}}};
inline constexpr std::array<TNote, 3> kMelodyCall = {{{196, 650}, {kSilence, 100}, {165, 500}}};

// "OK" exactly gives psOK; anything else, the empty text included, psCall.
TPresetSound MelodyFromName(const QString& name);
std::span<const TNote> MelodyNotes(TPresetSound melody);
int MelodyDuration(TPresetSound melody);
