#pragma once

#include <cstdint>

// Wire letters o, g, a, n, d, p, s in this order.
enum TUserStatus : std::uint8_t
{
    usNormal,
    usGrayed,
    usAway,
    usNotAvailable,
    usDoNotDisturb,
    usPrivate,
    usSleep
};

// Each kind has a font setting and a picture with the same number.
enum TMessageKind : std::uint8_t
{
    mkBasic,
    mkPrivate,
    mkRequest,
    mkWhisper,
    mkShout,
    mkThink,
    mkSystem
};
