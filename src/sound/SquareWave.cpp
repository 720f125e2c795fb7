/*
 * Turns notes into raw sample bytes, appending them in order to one buffer.
 */
#include "SquareWave.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr std::int16_t kAmplitude = 8000;

void AppendNote(QByteArray& out, const TNote& note, int sampleRate, int channels)
{
    // Computed in 64 bits against overflow; 650 ms at 44100 gives 28665 frames, and a part of a
    // frame is dropped.
    const qint64 frames = qint64(sampleRate) * note.Duration / 1000;
    for (qint64 i = 0; i < frames; ++i) {
        std::int16_t sample = 0;
        if (note.Frequency != kSilence) {
            // Which half of the current period this frame falls in, in whole frames.
            const qint64 phase = (i * note.Frequency * 2 / sampleRate) % 2;
            // At 932 Hz and 44100, frames 0 to 23 are high and 24 to 47 low. Each note starts
            // high, as i restarts at 0.
            sample = phase == 0 ? kAmplitude : std::int16_t(-kAmplitude);
        }
        for (int c = 0; c < channels; ++c)
            out.append(reinterpret_cast<const char*>(&sample), sizeof sample);
    }
}

} // namespace

QByteArray SquareWave(std::span<const TNote> notes, int sampleRate, int channels)
{
    QByteArray out;
    for (const TNote& note : notes)
        AppendNote(out, note, sampleRate, channels);
    return out;
}
