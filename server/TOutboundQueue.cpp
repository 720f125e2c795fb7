/*
 * Holds a client's outgoing frames in order between the senders and the writer. Push, PushRoster
 * and PushFinal add to FWaiting, TakeBatch moves frames from its front into FBatch, and BatchDone
 * drops them once written, which is when the lines' bytes leave FBytes.
 */
#include "TOutboundQueue.h"

bool TOutboundQueue::Fits(std::size_t size) const
{
    // With a limit of 100 and one 10-byte frame queued (42 charged), a 26-byte frame still fits
    // and a 27-byte one does not.
    return FBytes == 0 || FBytes + size + kEntryCost <= FLimit;
}

void TOutboundQueue::Append(TSharedFrame frame)
{
    FBytes += frame->size() + kEntryCost;
    FWaiting.push_back(std::move(frame));
}

bool TOutboundQueue::Push(TSharedFrame frame)
{
    if (!Fits(frame->size()))
        return false;
    Append(std::move(frame));
    return true;
}

void TOutboundQueue::PushRoster(TSharedFrame roster)
{
    if (RosterWaiting()) {
        WaitingRoster() = std::move(roster);
        return;
    }
    FWaiting.push_back(std::move(roster));
    // An absolute position stays right while the front is taken: with 5 taken and 3 now waiting it
    // is 8, found at index 8 - 5 - 1 = 2.
    FRosterAt = FTaken + FWaiting.size();
}

void TOutboundQueue::ReserveRoster()
{
    if (!RosterWaiting())
        PushRoster(nullptr);
}

void TOutboundQueue::PushFinal(TSharedFrame frame)
{
    if (RosterReserved()) {
        FWaiting.erase(FWaiting.begin() + static_cast<std::ptrdiff_t>(FRosterAt - FTaken - 1));
        FRosterAt = 0;
    }
    Append(std::move(frame));
}

void TOutboundQueue::DiscardWaiting()
{
    std::size_t batchBytes = 0;
    for (const TSharedFrame& frame : FBatch)
        batchBytes += frame->size() + kEntryCost;
    FBytes = batchBytes - FBatchRosterBytes;
    // Counting the dropped entries as taken puts FTaken at or past FRosterAt, so no roster counts
    // as waiting any more.
    FTaken += FWaiting.size();
    FWaiting.clear();
}

const std::vector<TSharedFrame>& TOutboundQueue::TakeBatch(std::size_t maxFrames, std::size_t copyBelow,
                                                           std::size_t maxCopied)
{
    std::size_t copied = 0;
    while (!FWaiting.empty() && FWaiting.front() && FBatch.size() < maxFrames) {
        const std::size_t size = FWaiting.front()->size();
        if (size < copyBelow) {
            if (!FBatch.empty() && copied + size > maxCopied)
                break;
            copied += size;
        }
        if (++FTaken == FRosterAt)
            FBatchRosterBytes += FWaiting.front()->size() + kEntryCost;
        FBatch.push_back(std::move(FWaiting.front()));
        FWaiting.pop_front();
    }
    return FBatch;
}

void TOutboundQueue::BatchDone()
{
    std::size_t written = 0;
    for (const TSharedFrame& frame : FBatch)
        written += frame->size() + kEntryCost;
    FBytes -= written - FBatchRosterBytes;
    FBatchRosterBytes = 0;
    FBatch.clear();
}
