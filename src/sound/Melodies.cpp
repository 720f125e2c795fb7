/*
 * Maps a name to a preset and a preset to its fixed notes; any preset but psOK gets the call
 * melody.
 */
#include "Melodies.h"

#include <numeric>

TPresetSound MelodyFromName(const QString& name)
{
    return name == QLatin1String("OK") ? psOK : psCall;
}

std::span<const TNote> MelodyNotes(TPresetSound melody)
{
    if (melody == psOK)
        return kMelodyOK;
    return kMelodyCall;
}

int MelodyDuration(TPresetSound melody)
{
    // The call melody gives 650 + 100 + 500 = 1250 ms.
    const auto notes = MelodyNotes(melody);
    return std::accumulate(notes.begin(), notes.end(), 0,
                           [](int sum, const TNote& note) { return sum + note.Duration; });
}
