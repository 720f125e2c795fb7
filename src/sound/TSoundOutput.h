#pragma once

#include <QString>

#include <cstdint>

// The preset melodies in use; the numbers are those of the original player's enumeration.
enum TPresetSound : std::uint8_t
{
    psOK = 0,
    psCall = 5
};

// Where the notifier's sounds go; the program plays them, tests record them.
class TSoundOutput
{
public:
    virtual ~TSoundOutput() = default;

    // Returns at once; a new wave cuts off the one playing.
    virtual void PlayWave(const QString& fileName) = 0;
    // Returns when the melody is over; the event loop runs meanwhile.
    virtual void PlayMelody(TPresetSound melody) = 0;
    virtual void Beep() = 0;
};
