#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

// How the event loop answers while it works: the longest gap between ticks of a 5 ms timer, and
// the delay of a ping posted from another thread every 10 ms, as the window manager's ping waits
// in the queue until the loop takes it.
class TResponsiveness : public QObject
{
public:
    TResponsiveness();
    ~TResponsiveness() override;

    double LongestTickGapMs() const { return FLongestGapMs; }
    double PingPercentileMs(double fraction) const;
    double LongestPingMs() const { return PingPercentileMs(1.0); }
    int Pings() const { return int(FPings.size()); }

protected:
    bool event(QEvent* event) override;

private:
    QTimer FTicker;
    QElapsedTimer FClock;
    qint64 FLastTickNs = 0;
    double FLongestGapMs = 0;
    std::vector<double> FPings;
    std::atomic<bool> FStop{false};
    std::thread FPinger;
};
