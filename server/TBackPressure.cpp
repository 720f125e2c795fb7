/*
 * Counts the bytes of lines still alive, in total and per sender, to decide whom to hold under
 * pressure. ShareLine charges a line to its sender, and the frame's deleter takes the charge back
 * when the last holder lets go. ShouldHold then compares one sender with the average.
 */
#include "TBackPressure.h"

namespace {
struct TLineRelease
{
    // Owning the load lets a frame outlive whoever sent it.
    std::shared_ptr<TSenderLoad> Sender;

    void operator()(const std::string* frame) const
    {
        const auto size = static_cast<std::int64_t>(frame->size());
        Sender->Counters->InFlight.fetch_sub(size, std::memory_order_relaxed);
        if (Sender->Bytes.fetch_sub(size, std::memory_order_relaxed) == size)
            Sender->Counters->Senders.fetch_sub(1, std::memory_order_relaxed);
        delete frame;
    }
};
} // namespace

TBackPressure::TBackPressure(const TServerOptions& options)
    : FCounters(std::make_shared<TPressureCounters>()),
      FCeiling(static_cast<std::int64_t>(options.MaxTotalQueuedBytes))
{
}

std::shared_ptr<TSenderLoad> TBackPressure::NewSender() const
{
    return std::make_shared<TSenderLoad>(FCounters);
}

TSharedFrame TBackPressure::ShareLine(std::string frame, const std::shared_ptr<TSenderLoad>& sender)
{
    const auto size = static_cast<std::int64_t>(frame.size());
    // An empty line would leave Bytes at zero, so the sender's next line would count it in Senders
    // twice.
    if (size == 0)
        return ShareFrame(std::move(frame));
    sender->Counters->InFlight.fetch_add(size, std::memory_order_relaxed);
    if (sender->Bytes.fetch_add(size, std::memory_order_relaxed) == 0)
        sender->Counters->Senders.fetch_add(1, std::memory_order_relaxed);
    return TSharedFrame(new std::string(std::move(frame)), TLineRelease{sender});
}

void TBackPressure::SetCongested(bool congested)
{
    // A count, not a flag: each true needs a matching false.
    FCounters->Congested.fetch_add(congested ? 1 : -1, std::memory_order_relaxed);
}

void TBackPressure::ChargeQueued(std::int64_t delta)
{
    FCounters->Queued.fetch_add(delta, std::memory_order_relaxed);
}

bool TBackPressure::OverCeiling() const
{
    return Queued() > FCeiling;
}

bool TBackPressure::ShouldHold(const TSenderLoad& sender) const
{
    const TPressureCounters& c = *FCounters;
    if (c.Congested.load(std::memory_order_relaxed) == 0 && Queued() < FCeiling / 4 * 3)
        return false;
    // With 300 and 100 bytes in flight from two senders, 300 * 2 reaches 400 and is held; 100 * 2
    // is not.
    const std::int64_t mine = sender.Bytes.load(std::memory_order_relaxed);
    if (mine <= 0)
        return false;
    // At or above the average of those with anything in flight: the heaviest are held first.
    return mine * c.Senders.load(std::memory_order_relaxed) >= c.InFlight.load(std::memory_order_relaxed);
}
