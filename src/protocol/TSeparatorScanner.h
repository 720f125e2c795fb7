#pragma once

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Walks the bytes 29, 30 and 31 (GS, RS, US) of a text in order, sixteen bytes at a time. A user
// list holds four of them per user: too many to search for one at a time.
class TSeparatorScanner
{
public:
    TSeparatorScanner(const char* from, const char* end)
        : FBase(from), FSize(static_cast<std::size_t>(end - from))
    {
        Load();
    }

    // The next separator byte, or the end of the text.
    const char* Next()
    {
        while (FMask == 0) {
            FBlock += Block;
            if (FBlock >= FSize)
                return FBase + FSize;
            Load();
        }
        const char* at = FBase + FBlock + __builtin_ctz(FMask);
        FMask &= FMask - 1;
        return at;
    }

private:
    static constexpr std::size_t Block = 16;

    void Load()
    {
        const char* at = FBase + FBlock;
        const std::size_t left = FSize - FBlock;
#if defined(__SSE2__)
        if (left >= Block) {
            // A byte is 29 to 31 when it is at most 2 after subtracting 29.
            const __m128i shifted =
                _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), _mm_set1_epi8(29));
            const __m128i inRange = _mm_cmpeq_epi8(_mm_min_epu8(shifted, _mm_set1_epi8(2)), shifted);
            FMask = static_cast<unsigned>(_mm_movemask_epi8(inRange));
            return;
        }
#endif
        FMask = 0;
        for (std::size_t i = 0; i < left && i < Block; ++i)
            FMask |= static_cast<unsigned>(static_cast<unsigned char>(at[i] - 29) <= 2) << i;
    }

    const char* FBase;
    std::size_t FSize;
    std::size_t FBlock = 0;
    unsigned FMask = 0;
};
