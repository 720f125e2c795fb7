#pragma once

#include <cstdint>
#include <vector>

// Delivery latencies in 10 us buckets up to 10 s, with the exact maximum kept aside.
class TLatencyHistogram
{
public:
    static constexpr std::int64_t kBucketNs = 10'000;
    static constexpr std::size_t kBuckets = 1'000'000;

    TLatencyHistogram() : FCounts(kBuckets + 1, 0) {}

    void Add(std::int64_t latencyNs);
    void Merge(const TLatencyHistogram& other);
    // Upper edge of the bucket holding the fraction `q` of all samples, in microseconds.
    double PercentileUs(double q) const;
    double MaxUs() const { return static_cast<double>(FMaxNs) / 1000.0; }
    std::uint64_t Count() const { return FCount; }

private:
    std::vector<std::uint32_t> FCounts;
    std::uint64_t FCount = 0;
    std::int64_t FMaxNs = 0;
};
