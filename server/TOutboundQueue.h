#pragma once

#include "ServerFrames.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

// One client's frames waiting to be written, bounded in bytes. Frames are shared, so a line sent to
// a thousand clients is one buffer. Only the newest user list matters: a newer one replaces an
// older one that is still waiting. The list is the server's own frame and at most one waits, so it
// is charged apart from the lines: a big roster never counts towards a client's bound.
class TOutboundQueue
{
public:
    // Each waiting entry is charged this much on top of its frame, so tiny frames are bounded too.
    static constexpr std::size_t EntryCost = 32;

    explicit TOutboundQueue(std::size_t limit) : FLimit(limit) {}

    // False when the frame would pass the limit; the frame is then not queued. An empty queue
    // always takes one frame, so a frame larger than the limit can still be sent.
    bool Push(TSharedFrame frame);
    void PushRoster(TSharedFrame roster);
    // Queued even past the limit: the last word before a close.
    void PushFinal(TSharedFrame frame);
    // Forgets what waits (not the batch under way), for a client that is being cut off.
    void DiscardWaiting();

    // Moves up to `maxFrames` waiting frames into the batch being written and returns it.
    const std::vector<TSharedFrame>& TakeBatch(std::size_t maxFrames);
    void BatchDone();

    bool Waiting() const { return !FWaiting.empty(); }
    bool RosterWaiting() const { return FRosterAt > FTaken; }
    bool Empty() const { return FWaiting.empty() && FBatch.empty(); }
    // Lines only, the batch under way included; the roster is not counted.
    std::size_t Bytes() const { return FBytes; }

private:
    bool Fits(std::size_t size) const;
    void Append(TSharedFrame frame);

    std::deque<TSharedFrame> FWaiting;
    std::vector<TSharedFrame> FBatch;
    std::size_t FLimit;
    std::size_t FBytes = 0;
    std::size_t FBatchRosterBytes = 0; // the roster's share of the batch, not in FBytes
    std::uint64_t FTaken = 0;          // entries ever moved out of FWaiting
    std::uint64_t FRosterAt = 0;       // absolute position of the waiting roster, 0 when none
};
