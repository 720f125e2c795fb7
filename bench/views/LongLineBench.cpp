/*
 * Measures how long the event loop is blocked when very long lines reach the chat view. A 1 ms
 * timer ticks while the line is shown, and the widest gap between ticks is the stall. Stall does
 * this for one line in a view with history, Best repeats it to filter out noise, and FloodStall
 * does it for a steady stream of huge lines. LongLines prints an ordinary line as the floor, then
 * each case against the frame limit.
 */
#include "Codec.h"
#include "PaintCounter.h"
#include "TMyRichEdit.h"
#include "TOptions.h"
#include "ViewsBench.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Together with the line under test this makes 300 lines.
constexpr int kHistory = 299;
// A stall has to be strictly shorter than this to count as within a frame.
constexpr qint64 kFrameMs = 16;

// Repeats a seven-character pattern and cuts it to the exact length: 10 gives "ab cde ab ".
QString Words(qsizetype length)
{
    QString text;
    text.reserve(length);
    while (text.size() < length)
        text += QStringLiteral("ab cde ");
    text.truncate(length);
    return text;
}

struct TStall
{
    qint64 LongestMs;
    int Paints;
};

// The longest gap between ticks of a 1 ms timer while one line goes in and is painted, with a
// full history in the view.
TStall Stall(const QString& fontString, const QString& text, int width)
{
    TOptions options(QStringLiteral("/nonexistent/Quillo2000.ini"));
    TMyRichEdit view(options);
    view.resize(width, 400);
    view.show();
    const QString prefix = kBenchFont + QChar(GS);
    for (int i = 0; i < kHistory; ++i)
        view.ShowMessage(prefix + BenchLine(i), mkBasic);
    // The history is handled before the clock starts, so its cost is not mistaken for that of the
    // tested line.
    QCoreApplication::processEvents();
    const TPaintCounter paints(view.viewport());

    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticks;
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        // A blocked loop cannot deliver ticks, so the blockage shows up as a late one: ticks at 21
        // ms and 60 ms give a gap of 39 ms.
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    QEventLoop loop;
    // The delay lets some ordinary ticks pass first. The lambda holds references to locals, which
    // is sound because loop.exec returns before they go out of scope.
    QTimer::singleShot(20, [&] { view.ShowMessage(fontString + QChar(GS) + text, mkBasic); });
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    clock.start();
    ticks.start();
    loop.exec();
    // The stretch after the last tick counts too, since the quit may be delivered before the next
    // tick and would otherwise hide the stall.
    return {std::max(longest, clock.elapsed() - last), paints.Paints};
}

TStall Best(const QString& fontString, const QString& text, int width)
{
    // The start value is larger than any real stall, so the first round replaces it. The shortest
    // stall and the highest paint count are kept separately and may come from different rounds.
    TStall best{1 << 30, 0};
    for (int round = 0; round < 3; ++round) {
        const TStall s = Stall(fontString, text, width);
        best = {std::min(best.LongestMs, s.LongestMs), std::max(best.Paints, s.Paints)};
    }
    return best;
}

// The longest stall while a peer sends a megabyte line in the largest letters every 20 ms, until
// the history is full of them and laid out.
qint64 FloodStall()
{
    TOptions options(QStringLiteral("/nonexistent/Quillo2000.ini"));
    TMyRichEdit view(options);
    view.resize(500, 400);
    view.show();
    // The size field is the largest signed 32-bit value, and the text is 1,048,576 characters
    // long.
    const QString line = QStringLiteral("Arial|0|2147483647|") + QChar(GS) + Words(1 << 20);
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticks;
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    int sent = 0;
    QTimer sender;
    sender.setInterval(20);
    QObject::connect(&sender, &QTimer::timeout, [&] {
        // The timer keeps firing until the loop ends, but only its first 300 ticks send a line.
        if (sent++ < kHistory + 1)
            view.ShowMessage(line, mkBasic);
    });
    QEventLoop loop;
    // 300 sends at 20 ms take 6,000 ms, and 2,000 ms more leave time for the remaining work, so
    // the loop runs for at least 8 seconds.
    QTimer::singleShot((kHistory + 1) * 20 + 2000, &loop, &QEventLoop::quit);
    clock.start();
    ticks.start();
    sender.start();
    loop.exec();
    return std::max(longest, clock.elapsed() - last);
}

} // namespace

void LongLines()
{

    struct TCase
    {
        const char* What;
        QString Font;
        QString Text;
        int Width;
    };
    const QString bare(1 << 20, u'x');
    const QString words = Words(1 << 20);
    const TCase cases[] = {
        {"1 MB without blanks, 10 pt", QStringLiteral("Arial|0|10|"), bare, 500},
        {"1 MB of short words, 10 pt", QStringLiteral("Arial|0|10|"), words, 500},
        {"1 MB without blanks, sent in 72 pt", QStringLiteral("Arial|0|72|b"), bare, 500},
        {"1 MB of short words, sent in 72 pt", QStringLiteral("Arial|0|72|b"), words, 500},
        {"1 MB without blanks, 10 pt, 120 px wide", QStringLiteral("Arial|0|10|"), bare, 120},
        {"1 MB without blanks, sent in 400 pt", QStringLiteral("Arial|0|400|"), bare, 500},

    };
    // This includes the timer's own jitter, so it shows the smallest stall the method can report
    // here.
    const TStall floor = Best(kBenchFont, BenchLine(1), 500);
    std::printf("one line into a full view, longest stall of the event loop until painted:\n");
    std::printf("  %-48s %4lld ms (floor, %d paints)\n", "an ordinary line", floor.LongestMs, floor.Paints);
    for (const TCase& c : cases) {
        const TStall s = Best(c.Font, c.Text, c.Width);
        std::printf("  %-48s %4lld ms (%d paints) %s\n", c.What, s.LongestMs, s.Paints,
                    s.LongestMs < kFrameMs ? "within a frame" : "MISSED a frame");
    }
    const qint64 flood = FloodStall();
    std::printf("  %-48s %4lld ms %s\n", "300 of them in the largest letters, 20 ms apart", flood,
                flood < kFrameMs ? "within a frame" : "MISSED a frame");
}
