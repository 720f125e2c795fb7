// Runs every benchmark, then states each target as a ratio of two runs of the same process.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {
// Prints as the console reporter does and also keeps the times, so that PrintRatio can set one
// against another after the run.
class TRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            Times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }

    void PrintRatio(const char* what, const std::string& slow, const std::string& fast, double target) const
    {
        const auto s = Times.find(slow);
        const auto f = Times.find(fast);
        if (s == Times.end() || f == Times.end() || f->second <= 0) {
            std::printf("%s: not measured\n", what);
            return;
        }
        const double ratio = s->second / f->second;
        std::printf("%s: %.2fx (target at most %.0fx) %s\n", what, ratio, target,
                    ratio <= target ? "met" : "MISSED");
    }

    std::map<std::string, double> Times;
};
} // namespace

int main(int argc, char** argv)
{
    // Repeated and interleaved, so that a burst of load elsewhere does not fall on one side only.
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=5";
    char interleaving[] = "--benchmark_enable_random_interleaving=true";
    char aggregates[] = "--benchmark_display_aggregates_only=true";
    // Placed ahead of the caller's arguments, so that the same flag given on the command line is
    // parsed later and wins.
    args.insert(args.begin() + 1, {repetitions, interleaving, aggregates});
    argc = static_cast<int>(args.size());
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("receive path / memchr of every US", "BM_ReceivePath_min", "BM_MemchrEveryUs_min", 3);
    // Ten times the users take about ten times as long when decoding is linear; 12 leaves a fifth
    // on top.
    reporter.PrintRatio("user list of 100000 / of 10000", "BM_DecodeUserList/100000_min",
                        "BM_DecodeUserList/10000_min", 12);
    benchmark::Shutdown();
    return 0;
}
