#pragma once

#include <QString>

// The five flags of an event value "b*arg|d|p*melody|w*wave|t".
struct TEventFlags
{
    bool Blink = false;
    bool DiskA = false;
    bool PCSpeaker = false;
    bool SoundBlaster = false;
    bool TopWindow = false;
};

// Field `index` (from 1) of `text` split on `separator`; empty when missing; a byte 31 ends the text.
QString EventField(const QString& text, QChar separator, int index);

// False when a flag is not a decimal integer (an empty value included); `flags` is then all off.
// A flag is on when the lowest 8 bits of its number are not all zero.
bool ReadEventFlags(const QString& value, TEventFlags& flags);

// The value with the flags replaced and the three arguments of `oldValue` carried over unchanged.
QString WriteEventFlags(const QString& oldValue, const TEventFlags& flags);
