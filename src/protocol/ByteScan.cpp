#include "ByteScan.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QUILLO_X86_SCAN 1
#endif

namespace {
const char* FindEitherBytes(const char* from, const char* end, char first, char second)
{
    while (from < end && *from != first && *from != second)
        ++from;
    return from;
}

#if QUILLO_X86_SCAN
unsigned MatchSse2(const char* at, __m128i a, __m128i b)
{
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, a), _mm_cmpeq_epi8(chunk, b))));
}

// Sixteen bytes at a time, for at least sixteen; the last block overlaps bytes already seen, whose
// matches are shifted out.
const char* FindEitherSse2(const char* from, const char* end, char first, char second)
{
    const __m128i a = _mm_set1_epi8(first);
    const __m128i b = _mm_set1_epi8(second);
    for (; end - from >= 16; from += 16) {
        if (const unsigned mask = MatchSse2(from, a, b))
            return from + __builtin_ctz(mask);
    }
    if (from == end)
        return end;
    const unsigned mask = MatchSse2(end - 16, a, b) >> (16 - (end - from));
    return mask ? from + __builtin_ctz(mask) : end;
}

__attribute__((target("avx2"))) unsigned MatchAvx2(const char* at, __m256i a, __m256i b)
{
    const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    return static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(chunk, a), _mm256_cmpeq_epi8(chunk, b))));
}

// Thirty-two bytes at a time, for at least thirty-two.
__attribute__((target("avx2"))) const char* FindEitherAvx2(const char* from, const char* end, char first,
                                                           char second)
{
    const __m256i a = _mm256_set1_epi8(first);
    const __m256i b = _mm256_set1_epi8(second);
    for (; end - from >= 32; from += 32) {
        if (const unsigned mask = MatchAvx2(from, a, b))
            return from + __builtin_ctz(mask);
    }
    if (from == end)
        return end;
    const unsigned mask = MatchAvx2(end - 32, a, b) >> (32 - (end - from));
    return mask ? from + __builtin_ctz(mask) : end;
}
#endif
} // namespace

namespace {
#if QUILLO_X86_SCAN
bool HasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

const bool kHasAvx2 = HasAvx2();
#endif
} // namespace

const char* FindEither(const char* from, const char* end, char first, char second)
{
#if QUILLO_X86_SCAN
    // Short spans byte by byte; the wide path only where it has a whole block, so that short calls
    // never touch the wide registers.
    const auto length = end - from;
    if (length >= 32 && kHasAvx2)
        return FindEitherAvx2(from, end, first, second);
    if (length >= 16)
        return FindEitherSse2(from, end, first, second);
#endif
    return FindEitherBytes(from, end, first, second);
}
