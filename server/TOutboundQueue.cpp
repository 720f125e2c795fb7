#include "TOutboundQueue.h"

bool TOutboundQueue::Fits(std::size_t size) const
{
    return FBytes == 0 || FBytes + size + EntryCost <= FLimit;
}

void TOutboundQueue::Append(TSharedFrame frame)
{
    FBytes += frame->size() + EntryCost;
    FWaiting.push_back(std::move(frame));
}

bool TOutboundQueue::Push(TSharedFrame frame)
{
    if (!Fits(frame->size()))
        return false;
    Append(std::move(frame));
    return true;
}

bool TOutboundQueue::PushRoster(TSharedFrame roster)
{
    if (FRosterAt > FTaken) {
        TSharedFrame& waiting = FWaiting[static_cast<std::size_t>(FRosterAt - FTaken - 1)];
        const std::size_t rest = FBytes - waiting->size();
        if (rest > EntryCost && rest + roster->size() > FLimit)
            return false;
        FBytes = rest + roster->size();
        waiting = std::move(roster);
        return true;
    }
    if (!Push(std::move(roster)))
        return false;
    FRosterAt = FTaken + FWaiting.size();
    return true;
}

void TOutboundQueue::PushFinal(TSharedFrame frame)
{
    Append(std::move(frame));
}

const std::vector<TSharedFrame>& TOutboundQueue::TakeBatch(std::size_t maxFrames)
{
    while (!FWaiting.empty() && FBatch.size() < maxFrames) {
        FBatch.push_back(std::move(FWaiting.front()));
        FWaiting.pop_front();
        ++FTaken;
    }
    return FBatch;
}

void TOutboundQueue::BatchDone()
{
    for (const TSharedFrame& frame : FBatch)
        FBytes -= frame->size() + EntryCost;
    FBatch.clear();
}
