#pragma once

#include "ByteScan.h"

#include <cstddef>

// Walks the bytes 29, 30 and 31 (GS, RS, US) of a text in order, sixty-four bytes at a time. A
// user list holds four of them per user: too many to search for one at a time.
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
            FBlock += kBlock;
            if (FBlock >= FSize)
                return FBase + FSize;
            Load();
        }
        const char* at = FBase + FBlock + __builtin_ctzll(FMask);
        FMask &= FMask - 1;
        return at;
    }

private:
    static constexpr std::size_t kBlock = 64;

    void Load()
    {
        const char* at = FBase + FBlock;
        const std::size_t left = FSize - FBlock;
#if QUILLO_WIDE_SCAN
        if (left >= kBlock) {
            FMask = ByteScan::SeparatorMask64(at);
            return;
        }
#endif
        FMask = 0;
        for (std::size_t i = 0; i < left && i < kBlock; ++i)
            FMask |= static_cast<unsigned long long>(static_cast<unsigned char>(at[i] - 29) <= 2) << i;
    }

    const char* FBase;
    std::size_t FSize;
    std::size_t FBlock = 0;
    unsigned long long FMask = 0;
};
