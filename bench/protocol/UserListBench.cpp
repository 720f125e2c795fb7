// Decoding a user-list body must grow linearly with the number of users.
#include "BenchStatistics.h"
#include "Codec.h"
#include "Frames.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {
std::string MakeUserList(int count)
{
    std::string body;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            body.push_back(RS);
        // Users 0, 7, 14 and so on end in "ga" and the others in "o"; avatar names repeat after
        // 40, so user 41 has avatar1.gif again.
        body += "user" + std::to_string(i) + GS + std::to_string(100000 + i) + GS + "avatar" +
                std::to_string(i % 40) + ".gif" + GS + (i % 7 ? "o" : "ga");
    }
    body.push_back(US);
    return body;
}

void BM_DecodeUserList(benchmark::State& state)
{
    const std::string body = MakeUserList(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto users = DecodeUserList(body);
        benchmark::DoNotOptimize(users.data());
    }
    // Counts users rather than decodes, so the items per second stay level across the three sizes
    // when the time grows linearly.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DecodeUserList)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond)
    ->Apply(AddMinimum);
} // namespace
