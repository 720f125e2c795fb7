/*
 * Takes both measurements side by side: the ticker's slot and event() run on the object's own
 * thread and alone write the figures, so these need no lock. The pinger thread only posts events
 * and reads the atomic FStop. Both start in the constructor, so the figures cover the object's
 * lifetime.
 */
#include "TResponsiveness.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>

namespace {
using TClock = std::chrono::steady_clock;

class TPing : public QEvent
{
public:
    static QEvent::Type Kind()
    {
        static const auto kind = QEvent::Type(QEvent::registerEventType());
        return kind;
    }
    TPing() : QEvent(Kind()), Sent(TClock::now()) {}
    TClock::time_point Sent;
};
} // namespace

TResponsiveness::TResponsiveness()
{
    FClock.start();
    FTicker.setTimerType(Qt::PreciseTimer);
    FTicker.setInterval(5);
    connect(&FTicker, &QTimer::timeout, this, [this] {
        const qint64 now = FClock.nsecsElapsed();
        FLongestGapMs = std::max(FLongestGapMs, double(now - FLastTickNs) / 1e6);
        FLastTickNs = now;
    });
    FTicker.start();
    FPinger = std::thread([this] {
        while (!FStop.load()) {
            QCoreApplication::postEvent(this, new TPing);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
}

TResponsiveness::~TResponsiveness()
{
    FStop.store(true);
    // Joined before the queue is cleared, so that no ping can be posted after the removal.
    FPinger.join();
    QCoreApplication::removePostedEvents(this);
}

bool TResponsiveness::event(QEvent* event)
{
    if (event->type() != TPing::Kind())
        return QObject::event(event);
    const auto waited = TClock::now() - static_cast<TPing*>(event)->Sent;
    FPings.push_back(std::chrono::duration<double, std::milli>(waited).count());
    return true;
}

double TResponsiveness::PingPercentileMs(double fraction) const
{
    if (FPings.empty())
        return -1;
    std::vector<double> sorted = FPings;
    std::sort(sorted.begin(), sorted.end());
    // With 200 pings, 0.95 takes index 190; 1.0 would give 200 and is held to 199, the longest.
    return sorted[std::min(sorted.size() - 1, std::size_t(fraction * double(sorted.size())))];
}
