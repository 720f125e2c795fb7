#pragma once

#include <cstddef>

#if defined(__x86_64__) && defined(__GNUC__)
#define QUILLO_WIDE_SCAN 1
#else
#define QUILLO_WIDE_SCAN 0
#endif

// The wide halves of FindEither; each needs at least one whole block (16, 32 or 64 bytes).
namespace ByteScan {
#if QUILLO_WIDE_SCAN
const char* FindEither16(const char* from, const char* end, char first, char second);
const char* FindEither32(const char* from, const char* end, char first, char second);
const char* FindEither64(const char* from, const char* end, char first, char second);
// Bit i set where byte i of the 64 at `at` is GS, RS or US (29 to 31); the narrow form is the one
// used without AVX-512.
unsigned long long SeparatorMask64(const char* at);
unsigned long long SeparatorMask64Narrow(const char* at);
extern const bool kHas32;
extern const bool kHas64;
#endif
} // namespace ByteScan

// The first byte of [from, end) equal to `first` or `second`, or `end`. Fields end at one of two
// bytes (the separator or a US); scanning for both at once reads each byte once, where two memchr
// calls would read it twice. This runs over every received frame: short spans are done inline
// byte by byte, longer ones with the widest vector registers the processor has. Short calls never
// touch the wide registers.
inline const char* FindEither(const char* from, const char* end, char first, char second)
{
#if QUILLO_WIDE_SCAN
    const std::ptrdiff_t length = end - from;
    if (length >= 64 && ByteScan::kHas64)
        return ByteScan::FindEither64(from, end, first, second);
    if (length >= 32 && ByteScan::kHas32)
        return ByteScan::FindEither32(from, end, first, second);
    if (length >= 16)
        return ByteScan::FindEither16(from, end, first, second);
#endif
    while (from < end && *from != first && *from != second)
        ++from;
    return from;
}
