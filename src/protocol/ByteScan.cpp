/*
 * Scans bytes in blocks of 16, 32 or 64 with SSE2, AVX2 or AVX-512BW, compiled only where
 * QUILLO_WIDE_SCAN is set. The FindEither methods return the first byte equal to either of two
 * values, or end if there is none. They test whole blocks, then load one last block that stops
 * exactly at end, so for a non-empty range a full block before end must be readable.
 * SeparatorMask64 chooses its path by CPU, while FindEither32 and FindEither64 leave the check of
 * kHas32 and kHas64 to the caller.
 */
#include "ByteScan.h"

#if QUILLO_WIDE_SCAN
#include <immintrin.h>

namespace {
// Bit i of the result stands for at[i], so the lowest set bit is the earliest match.
unsigned Match16(const char* at, __m128i a, __m128i b)
{
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, a), _mm_cmpeq_epi8(chunk, b))));
}

// The target attribute allows AVX2 in this function alone; running it on a CPU without AVX2 would
// fault.
__attribute__((target("avx2"))) unsigned Match32(const char* at, __m256i a, __m256i b)
{
    const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    return static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(chunk, a), _mm256_cmpeq_epi8(chunk, b))));
}

__attribute__((target("avx512bw"))) unsigned long long Match64(const char* at, __m512i a, __m512i b)
{
    const __m512i chunk = _mm512_loadu_si512(at);
    return _mm512_cmpeq_epi8_mask(chunk, a) | _mm512_cmpeq_epi8_mask(chunk, b);
}

// A byte is 29 to 31 when it is at most 2 after subtracting 29.
unsigned SeparatorMask16(const char* at)
{
    // The subtraction wraps, so 28 becomes 255 and fails while 31 becomes 2 and passes. SSE2 has
    // no unsigned byte comparison, so "at most 2" is tested as min(x, 2) == x.
    const __m128i shifted =
        _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), _mm_set1_epi8(29));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(shifted, _mm_set1_epi8(2)), shifted)));
}

__attribute__((target("avx512bw"))) unsigned long long SeparatorMaskAvx512(const char* at)
{
    const __m512i shifted = _mm512_sub_epi8(_mm512_loadu_si512(at), _mm512_set1_epi8(29));
    return _mm512_cmple_epu8_mask(shifted, _mm512_set1_epi8(2));
}

bool HasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

bool HasAvx512()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512bw");
}
} // namespace

// Set during static initialisation; code that runs earlier reads false and SeparatorMask64 then
// takes the narrow path, with the same result.
const bool ByteScan::kHas32 = HasAvx2();
const bool ByteScan::kHas64 = HasAvx512();

// In each width the last block overlaps bytes already seen; their matches are shifted out.
const char* ByteScan::FindEither16(const char* from, const char* end, char first, char second)
{
    const __m128i a = _mm_set1_epi8(first);
    const __m128i b = _mm_set1_epi8(second);
    for (; end - from >= 16; from += 16)
        if (const unsigned mask = Match16(from, a, b))
            return from + __builtin_ctz(mask);
    if (from == end)
        return end;
    // For 20 bytes the loop covers 16 and leaves 4, so this block starts at offset 4 and the shift
    // is 12. A match at offset 17 is bit 13, becomes bit 1 and gives from + 1.
    const unsigned mask = Match16(end - 16, a, b) >> (16 - (end - from));
    return mask ? from + __builtin_ctz(mask) : end;
}

__attribute__((target("avx2"))) const char* ByteScan::FindEither32(const char* from, const char* end,
                                                                   char first, char second)
{
    const __m256i a = _mm256_set1_epi8(first);
    const __m256i b = _mm256_set1_epi8(second);
    for (; end - from >= 32; from += 32)
        if (const unsigned mask = Match32(from, a, b))
            return from + __builtin_ctz(mask);
    // An empty tail would shift a 32-bit mask by 32, which is undefined; the 64-byte version has
    // the same limit at 64.
    if (from == end)
        return end;
    const unsigned mask = Match32(end - 32, a, b) >> (32 - (end - from));
    return mask ? from + __builtin_ctz(mask) : end;
}

__attribute__((target("avx512bw"))) const char* ByteScan::FindEither64(const char* from, const char* end,
                                                                       char first, char second)
{
    const __m512i a = _mm512_set1_epi8(first);
    const __m512i b = _mm512_set1_epi8(second);
    for (; end - from >= 64; from += 64)
        if (const unsigned long long mask = Match64(from, a, b))
            return from + __builtin_ctzll(mask);
    if (from == end)
        return end;
    const unsigned long long mask = Match64(end - 64, a, b) >> (64 - (end - from));
    return mask ? from + __builtin_ctzll(mask) : end;
}

// Reads 64 bytes from at on either path, and all of them must be readable.
unsigned long long ByteScan::SeparatorMask64(const char* at)
{
    return kHas64 ? SeparatorMaskAvx512(at) : SeparatorMask64Narrow(at);
}

unsigned long long ByteScan::SeparatorMask64Narrow(const char* at)
{
    unsigned long long mask = 0;
    // Byte 5 of block 2 lands on bit 37. The cast comes before the shift because shifting a 32-bit
    // value by 32 or 48 is undefined.
    for (int block = 0; block < 4; ++block)
        mask |= static_cast<unsigned long long>(SeparatorMask16(at + 16 * block)) << (16 * block);
    return mask;
}
#endif
