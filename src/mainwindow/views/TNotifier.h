#pragma once

#include <QString>

#include <functional>

class TSoundOutput;

// Carries out one event value: "blink*arg|floppy|melody-flag*name|wave-flag*file|front-flag".
// Every flag is read in field order even when unused, so a flag that is not a decimal integer
// throws TSettingsError at its own step, after the earlier steps have taken effect.
class TNotifier
{
public:
    TNotifier(TSoundOutput& sound, std::function<void()> bringToFront);

    void OnEvent(const QString& value);

    // Decimal integer; on when its lowest 8 bits are not all zero.
    static bool FlagIsOn(const QString& flag);

private:
    TSoundOutput& FSound;
    std::function<void()> FBringToFront;
};
