#pragma once

#include "ServerFrames.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

// One client's frames waiting to be written, bounded in bytes. Frames are shared, so a line sent to
// a thousand clients is one buffer. Only the newest user list matters: a newer one replaces an
// older one that is still waiting. The list is the server's own frame and at most one waits, so it
// is charged apart from the lines: a big roster never counts towards a client's bound. A newcomer's
// list may be reserved before it is built: nothing behind the empty place is written until it is
// filled, so the frames keep their order.
class TOutboundQueue
{
public:
    // Each waiting entry is charged this much on top of its frame, so tiny frames are bounded too.
    static constexpr std::size_t kEntryCost = 32;

    explicit TOutboundQueue(std::size_t limit) : FLimit(limit) {}

    // False when the frame would pass the limit; the frame is then not queued. An empty queue
    // always takes one frame, so a frame larger than the limit can still be sent.
    bool Push(TSharedFrame frame);
    void PushRoster(TSharedFrame roster);
    // Keeps the list's place (unless one already waits) for a list pushed later.
    void ReserveRoster();
    // Queued even past the limit: the last word before a close. A list still to come is given up.
    void PushFinal(TSharedFrame frame);
    // Forgets what waits (not the batch under way), for a client that is being cut off.
    void DiscardWaiting();

    // Moves up to `maxFrames` waiting frames into the batch being written and returns it. Frames
    // smaller than `copyBelow` are the ones the writer copies: they stop the batch before their
    // bytes pass `maxCopied`, so the copy stays small while the write waits. The first frame is
    // always taken.
    const std::vector<TSharedFrame>& TakeBatch(std::size_t maxFrames, std::size_t copyBelow = 0,
                                               std::size_t maxCopied = 0);
    void BatchDone();

    // Something can be taken now: not only a reserved place.
    bool Waiting() const { return !FWaiting.empty() && FWaiting.front(); }
    bool RosterWaiting() const { return FRosterAt > FTaken; }
    bool RosterReserved() const { return RosterWaiting() && !WaitingRoster(); }
    bool Empty() const { return FWaiting.empty() && FBatch.empty(); }
    // Lines only, the batch under way included; the roster is not counted.
    std::size_t Bytes() const { return FBytes; }

private:
    bool Fits(std::size_t size) const;
    void Append(TSharedFrame frame);
    TSharedFrame& WaitingRoster() { return FWaiting[static_cast<std::size_t>(FRosterAt - FTaken - 1)]; }
    const TSharedFrame& WaitingRoster() const
    {
        return FWaiting[static_cast<std::size_t>(FRosterAt - FTaken - 1)];
    }

    std::deque<TSharedFrame> FWaiting;
    std::vector<TSharedFrame> FBatch;
    std::size_t FLimit;
    std::size_t FBytes = 0;
    std::size_t FBatchRosterBytes = 0; // the roster's share of the batch, not in FBytes
    std::uint64_t FTaken = 0;          // entries ever moved out of FWaiting
    std::uint64_t FRosterAt = 0;       // absolute position of the waiting roster, 0 when none
};
