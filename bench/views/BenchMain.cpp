// Prints each figure beside its bare Qt baseline, measured in the same run, and the ratio the
// target is stated in. Memory is measured in child processes, one per side, since a peak is per process.
#include "ViewsBench.h"

#include <QApplication>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

long ChildPeak(const char* side)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--rss"), QString::fromLatin1(side)});
    if (!child.waitForFinished(120000))
        return -1;
    return child.readAllStandardOutput().trimmed().toLong();
}

void Verdict(const char* what, double ratio, double limit, bool atLeast)
{
    const bool met = atLeast ? ratio >= limit : ratio <= limit;
    std::printf("%-44s ratio %.2f (target %s %.1f) %s\n", what, ratio, atLeast ? ">=" : "<=", limit,
                met ? "met" : "MISSED");
}

// Rounds alternate the two sides and the best of each counts, so a burst of load elsewhere on the
// machine does not decide the ratio; the target is judged on processor time for the same reason.
void LineBurst(bool paintEach)
{
    const int rounds = paintEach ? 2 : 3;
    TRate baseline{0, 0};
    TRate ours{0, 0};
    for (int round = 0; round < rounds; ++round) {
        const TRate b = BaselineLineRate(paintEach);
        const TRate o = OurLineRate(paintEach);
        baseline = {std::max(baseline.Wall, b.Wall), std::max(baseline.Cpu, b.Cpu)};
        ours = {std::max(ours.Wall, o.Wall), std::max(ours.Cpu, o.Cpu)};
    }
    std::printf("10,000 lines, %s\n", paintEach ? "painting after every line:" : "painting once:");
    std::printf("  elapsed:   ours %7.0f lines/s, baseline %7.0f lines/s, ratio %.2f\n", ours.Wall,
                baseline.Wall, ours.Wall / baseline.Wall);
    std::printf("  processor: ours %7.0f lines/s, baseline %7.0f lines/s\n", ours.Cpu, baseline.Cpu);
    Verdict("  line rate ours/baseline (processor)", ours.Cpu / baseline.Cpu, 0.8, true);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--rss") == 0) {
        std::printf("%ld\n", PeakRssKiB(std::strcmp(argv[2], "ours") == 0));
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--long") == 0) {
        LongLines();
        return 0;
    }
    LineBurst(false);
    if (argc == 2 && std::strcmp(argv[1], "--lines") == 0)
        return 0;
    LineBurst(true);

    const double reset = BaselineResetMs();
    const double change = OurStateChangeMs();
    std::printf("10,000 users, one state change: ours %.3f ms, QListView model reset %.3f ms\n", change,
                reset);
    Verdict("  repaint ours/reset", change / reset, 3.0, false);

    const long baseline = ChildPeak("baseline");
    const long ours = ChildPeak("ours");
    std::printf("peak RSS, 10,000 lines and 1,000 users: ours %.1f MiB, baseline %.1f MiB\n", ours / 1024.0,
                baseline / 1024.0);
    Verdict("  peak RSS ours/baseline", double(ours) / double(baseline), 1.6, false);
    LongLines();
    return 0;
}
