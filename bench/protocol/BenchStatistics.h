#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

// The best of the repetitions, which the ratios are taken from: other work on the machine only
// ever adds time.
inline void AddMinimum(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ComputeStatistics("min", [](const std::vector<double>& times) {
        return *std::min_element(times.begin(), times.end());
    });
}
