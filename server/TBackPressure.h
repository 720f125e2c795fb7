#pragma once

#include "ServerFrames.h"
#include "TServerOptions.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

// What the server holds on behalf of all senders: bytes of accepted lines not yet written to every
// queue they landed in, and how many reading queues are past their high-water mark. Shared by the
// loops, and kept alive by the lines themselves, which may be released after the server is gone.
struct TPressureCounters
{
    std::atomic<std::int64_t> InFlight{0};
    std::atomic<int> Senders{0}; // with anything in flight
    std::atomic<int> Congested{0};
    std::atomic<std::int64_t> Queued{0}; // all queues, each frame charged per queue
};

// One sender's share of the bytes in flight.
struct TSenderLoad
{
    explicit TSenderLoad(std::shared_ptr<TPressureCounters> counters) : Counters(std::move(counters)) {}
    std::shared_ptr<TPressureCounters> Counters;
    std::atomic<std::int64_t> Bytes{0};
};

// Back-pressure at the point of entry: every reader gets every line in the one order they were
// accepted, so fairness comes from whom the server reads from. While a reading queue is congested
// (or all queues near the ceiling), senders at or above the average in flight are not read from;
// the kernel's buffers then slow them down, and a quiet sender's line never waits behind theirs.
class TBackPressure
{
public:
    explicit TBackPressure(const TServerOptions& options);

    std::shared_ptr<TSenderLoad> NewSender() const;
    // A line charged to its sender until the last queue holding it has written it.
    static TSharedFrame ShareLine(std::string frame, const std::shared_ptr<TSenderLoad>& sender);

    void SetCongested(bool congested);
    void ChargeQueued(std::int64_t delta);
    bool ShouldHold(const TSenderLoad& sender) const;
    bool OverCeiling() const;
    std::int64_t Queued() const { return FCounters->Queued.load(std::memory_order_relaxed); }

private:
    std::shared_ptr<TPressureCounters> FCounters;
    std::int64_t FCeiling;
};
