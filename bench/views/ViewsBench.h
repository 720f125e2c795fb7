#pragma once

#include <QString>

struct TRate
{
    double Wall; // lines per second of elapsed time
    double Cpu;  // lines per second of this thread's processor time, which other load disturbs less
};

// A 10,000-line burst; `paintEach` paints after every line, else once at the end.
TRate OurLineRate(bool paintEach);
TRate BaselineLineRate(bool paintEach);

// Milliseconds from one user's state change (ours) or a whole model reset (baseline) to the
// repainted list, averaged.
double OurStateChangeMs();
double BaselineResetMs();

// Peak resident set in KiB after 10,000 lines with 1,000 users; run in a process of its own.
long PeakRssKiB(bool ours);

// Prints the event loop's longest stall while a megabyte line is shown, beside an ordinary line's.
void LongLines();

// The test line and its sender's font string, shared by both sides.
QString BenchLine(int index);
inline const QString kBenchFont = QStringLiteral("Arial|255|10|b");
inline constexpr int kBurstLines = 10000;
inline constexpr int kBaselineLimit = 300;
