/*
 * Counts latencies in fixed-width buckets, so memory doesn't grow with the samples and histograms
 * merge by addition. The extra last bucket takes what is too long for the others; a percentile
 * there falls back to the exact maximum.
 */
#include "TLatencyHistogram.h"

#include <algorithm>

void TLatencyHistogram::Add(std::int64_t latencyNs)
{
    latencyNs = std::max<std::int64_t>(latencyNs, 0);
    const auto bucket = std::min<std::size_t>(static_cast<std::size_t>(latencyNs / kBucketNs), kBuckets);
    ++FCounts[bucket];
    ++FCount;
    FMaxNs = std::max(FMaxNs, latencyNs);
}

void TLatencyHistogram::Merge(const TLatencyHistogram& other)
{
    for (std::size_t i = 0; i <= kBuckets; ++i)
        FCounts[i] += other.FCounts[i];
    FCount += other.FCount;
    FMaxNs = std::max(FMaxNs, other.FMaxNs);
}

double TLatencyHistogram::PercentileUs(double q) const
{
    if (FCount == 0)
        return 0;
    // With 100 samples and q = 0.5 this is 49 + 1 = 50, so the bucket of the 50th smallest sample
    // decides.
    const auto rank = static_cast<std::uint64_t>(q * static_cast<double>(FCount - 1)) + 1;
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i <= kBuckets; ++i) {
        seen += FCounts[i];
        if (seen >= rank)
            return i == kBuckets ? MaxUs() : static_cast<double>((i + 1) * kBucketNs) / 1000.0;
    }
    return MaxUs();
}
