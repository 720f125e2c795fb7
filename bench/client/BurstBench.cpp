// A burst of 10,000 lines through the socket into the chat view, sent as fast as loopback takes it:
// how long the event loop goes without a turn, with received frames handled in slices and, as the
// baseline of the same run, in one go per read.
#include "ClientBench.h"
#include "Codec.h"
#include "TBenchPeer.h"
#include "TClientChat.h"
#include "TMyRichEdit.h"
#include "TOptions.h"
#include "TResponsiveness.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <limits>

namespace {
constexpr int kLines = 10000;

struct TBurst
{
    double LongestGapMs;
    double PingP95Ms;
    double LongestPingMs;
    double ElapsedMs;
    int Lines;
};

TBurst Burst(int sliceMs)
{
    QTemporaryDir dir;
    TOptions options(dir.filePath(QStringLiteral("Quillo2000.ini")));
    options.SetValue(QStringLiteral("Chat|AddressServer"), QStringLiteral("127.0.0.1"));
    TBenchPeer peer([](const TBenchPeer::TSend& send) {
        std::string burst;
        for (int i = 0; i < kLines; ++i)
            burst += RawFrame(4, 2, "bob: a line of a burst, number " + std::to_string(i));
        send(burst);
    });
    TMyRichEdit view(options);
    view.resize(500, 400);
    view.show();
    TClientChat client;
    client.Options = &options;
    client.Port = peer.Port();
    client.SliceMs = sliceMs;
    int lines = 0;
    QElapsedTimer clock;
    QObject::connect(&client, &TClientChat::OnConnect, [&] { clock.start(); });
    QObject::connect(&client, &TClientChat::OnMessage,
                     [&](TClientChat*, const QString& text, TMessageKind kind) {
                         ++lines;
                         view.ShowMessage(text, kind);
                     });
    RunLoop(50);
    TResponsiveness meter;
    client.Connect();
    RunLoop(120000, &client);
    return {meter.LongestTickGapMs(), meter.PingPercentileMs(0.95), meter.LongestPingMs(),
            double(clock.nsecsElapsed()) / 1e6, lines};
}

void Print(const char* what, const TBurst& burst)
{
    std::printf("  %-26s %5d lines in %6.0f ms; longest gap between ticks %6.1f ms; ping p95 %6.1f ms, "
                "longest %6.1f ms\n",
                what, burst.Lines, burst.ElapsedMs, burst.LongestGapMs, burst.PingP95Ms, burst.LongestPingMs);
}
} // namespace

void BurstFigures()
{
    const TBurst sliced = Burst(TClientChat().SliceMs);
    const TBurst whole = Burst(std::numeric_limits<int>::max());
    std::printf("a burst of %d lines through the socket into the chat view:\n", kLines);
    Print("in slices (ours):", sliced);
    Print("whole reads (baseline):", whole);
    Verdict("longest gap between ticks, in slices", sliced.LongestGapMs, 50, " ms");
}
