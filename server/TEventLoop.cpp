#include "TEventLoop.h"

#include "TBackPressure.h"
#include "TSession.h"

#include <asio/post.hpp>

#include <algorithm>
#include <ctime>

namespace {
// How often congested queues are checked for progress, and held senders for their turn.
constexpr auto kWatchPeriod = std::chrono::milliseconds(250);
constexpr auto kHoldPeriod = std::chrono::milliseconds(2);
// The shared total of queued bytes is touched once per this much change on a loop.
constexpr std::int64_t kQueuedStep = 256 * 1024;
// Bytes of user list put into the members' queues per round of writes.
constexpr std::size_t kRosterSliceBytes = 4u << 20;
// Sessions written in one go before the loop turns to its other work, and how often lines handled
// meanwhile are queued for the members the round has not come to yet.
constexpr std::size_t kSliceSessions = 256;
constexpr auto kSealEvery = std::chrono::milliseconds(2);
// The wait before a round, as a share of the last round's CPU time.
constexpr int kRoundWaitPercent = 15;
// Broadcasts held for a round are queued once they come to this much, so one frame stays small.
constexpr std::size_t kPendingBytes = 64 * 1024;

// The broadcasts of one round back to back, holding the lines themselves: each is charged to its
// sender until the last round frame holding it is written.
struct TRoundFrame
{
    std::string Bytes;
    std::vector<TSharedFrame> Parts;
};

// The CPU a round took on this thread: time spent preempted by other processes is not a cost of
// writing, and charging it would make the next round wait for nothing.
std::chrono::steady_clock::duration ThreadCpuTime()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec));
}
// Broadcasts back to back as one frame of this loop's own, so that the members' queues count
// their references on a counter no other loop touches.
TSharedFrame JoinFrames(std::span<const TSharedFrame> parts)
{
    if (parts.size() == 1) {
        auto holder = std::make_shared<TSharedFrame>(parts.front());
        return TSharedFrame(holder, holder->get());
    }
    auto round = std::make_shared<TRoundFrame>();
    std::size_t size = 0;
    for (const TSharedFrame& part : parts)
        size += part->size();
    round->Bytes.reserve(size);
    for (const TSharedFrame& part : parts)
        round->Bytes.append(*part);
    round->Parts.assign(parts.begin(), parts.end());
    return TSharedFrame(round, &round->Bytes);
}
} // namespace

TEventLoop::TEventLoop(asio::io_context& io, TBackPressure& pressure)
    : FPressure(pressure), FIo(io), FFlushTimer(io), FWatchTimer(io), FHoldTimer(io)
{
}

TEventLoop::TEventLoop(TBackPressure& pressure)
    : FPressure(pressure), FOwned(std::make_unique<asio::io_context>(1)), FIo(*FOwned),
      FWork(FIo.get_executor()), FFlushTimer(FIo), FWatchTimer(FIo), FHoldTimer(FIo)
{
    FThread = std::thread([this] { FIo.run(); });
}

TEventLoop::~TEventLoop()
{
    Finish(true);
    Join();
}

void TEventLoop::Finish(bool now)
{
    if (!FOwned)
        return;
    FWork.reset();
    if (now)
        FIo.stop();
}

void TEventLoop::Join()
{
    if (FThread.joinable())
        FThread.join();
}

void TEventLoop::Add(TSession* session)
{
    // The newcomer gets what is broadcast after it joined, not what was handled before. In a crowd
    // joining, sealing the round here instead gave every member an entry per login.
    session->Mark() = {true, FPendingRound, FPending.size()};
    FMembers.push_back(session);
}

void TEventLoop::Remove(TSession* session)
{
    // A leaver is closing or closed already: what it was still to get is not sent.
    session->Mark().Member = false;
    auto it = std::find(FMembers.begin(), FMembers.end(), session);
    if (it == FMembers.end())
        return;
    // Those behind it move up one: the list being handed out must not skip one of them.
    if (static_cast<std::size_t>(it - FMembers.begin()) < FRosterNext)
        --FRosterNext;
    FMembers.erase(it);
}

void TEventLoop::FanOut(const TSharedFrame& frame)
{
    if (FMembers.empty())
        return;
    // Appending a line to every member's queue costs a cache miss or two per member; once per
    // round instead of once per line is what keeps a crowd of thousands cheap.
    FPending.push_back(frame);
    FPendingBytes += frame->size();
    if (FPendingBytes >= kPendingBytes)
        return QueuePending();
    if (!FFlushPosted)
        ScheduleRound();
}

std::size_t TEventLoop::HeldFrom(TSession& member) const
{
    const TBroadcastMark& mark = member.Mark();
    return mark.Round == FPendingRound ? mark.From : 0;
}

void TEventLoop::CatchUp(TSession& member)
{
    const std::size_t from = HeldFrom(member);
    if (!member.Mark().Member || from >= FPending.size())
        return;
    member.Mark() = {true, FPendingRound, FPending.size()};
    member.SendBroadcast(JoinFrames(std::span(FPending).subspan(from)));
}

void TEventLoop::QueuePending()
{
    std::vector<TSharedFrame> parts;
    parts.swap(FPending);
    FPendingBytes = 0;
    const std::uint64_t round = FPendingRound++;
    const TSharedFrame whole = JoinFrames(parts);
    // Those who joined or were sent a frame of their own during the round have its start already
    // or are not to get it: one frame of the rest for each place they stand at, shared.
    std::vector<TSharedFrame> rests(parts.size());
    // A receiver dropped here only posts its leave, so the list stays as it is during the loop.
    for (TSession* member : FMembers) {
        const TBroadcastMark mark = member->Mark();
        const std::size_t from = mark.Round == round ? mark.From : 0;
        if (from == 0) {
            member->SendBroadcast(whole);
        } else if (from < parts.size()) {
            if (!rests[from])
                rests[from] = JoinFrames(std::span(parts).subspan(from));
            member->SendBroadcast(rests[from]);
        }
    }
}

void TEventLoop::FanOutRoster(const TSharedFrame& roster, std::uint64_t version)
{
    // A newer list takes the place of one still being handed out, from the first member again;
    // those who have it already are passed over.
    const bool running = FRoster != nullptr;
    FRoster = roster;
    FRosterVersion = version;
    FRosterNext = 0;
    if (!running)
        SpreadRoster();
}

void TEventLoop::SpreadRoster()
{
    // A list to thousands of members is gigabytes to write: written all in one round, it held
    // every line behind it for as long. A slice goes into the queues per round of writes. The
    // lines held go ahead of it for everyone at once, not in a frame of their own per receiver.
    SealBroadcasts();
    std::size_t bytes = 0;
    while (FRosterNext < FMembers.size() && bytes < kRosterSliceBytes) {
        TSession* member = FMembers[FRosterNext++];
        if (member->RosterVersion() >= FRosterVersion)
            continue;
        member->SendRoster(FRoster, FRosterVersion);
        bytes += FRoster->size();
    }
    if (FRosterNext >= FMembers.size())
        return FRoster.reset();
    // The next slice comes with the next round, which must come even if this slice went only to
    // members whose writes are still under way.
    if (!FFlushPosted)
        ScheduleRound();
}

void TEventLoop::AwaitRoster(TSession& newcomer)
{
    FAwaitingRoster.push_back(newcomer.shared_from_this());
}

void TEventLoop::FanOutJoinRoster(const TSharedFrame& roster, std::uint64_t version)
{
    // One list for all who joined before it was built: a crowd joining shares it, not one (of up
    // to megabytes) per newcomer. Those who joined after it wait for the next.
    std::erase_if(FAwaitingRoster, [&](const std::shared_ptr<TSession>& session) {
        session->SendRoster(roster, version);
        return !session->Open() || !session->RosterReserved();
    });
}

void TEventLoop::ScheduleFlush(std::shared_ptr<TSession> session)
{
    FDirty.push_back(std::move(session));
    if (!FFlushPosted)
        ScheduleRound();
}

void TEventLoop::ScheduleRound()
{
    FFlushPosted = true;
    // Everything handled before the flush runs goes out in one gathered write per client. Under
    // load a round of writes waits a share of what the last one cost in CPU, so that each write
    // carries more (a write costs far more than its bytes) and the loop keeps time for its reads.
    // A line waits at most about one round and its wait: the share trades that against CPU.
    const auto earliest = FLastFlushEnd + FLastFlushCost * kRoundWaitPercent / 100;
    if (std::chrono::steady_clock::now() >= earliest)
        return asio::post(FIo, [this] { FlushAll(); });
    FFlushTimer.expires_at(earliest);
    FFlushTimer.async_wait([this](const asio::error_code& error) {
        if (!error)
            FlushAll();
    });
}

void TEventLoop::FlushAll()
{
    // A round goes out in slices with the loop's other work between them: reads (logins among
    // them) wait for one slice, not for thousands of writes, and lines handled meanwhile reach the
    // members the round has not come to yet.
    const auto start = ThreadCpuTime();
    FLastSeal = std::chrono::steady_clock::now();
    SealBroadcasts();
    FRound.swap(FDirty);
    FRoundAt = 0;
    FRoundCost = ThreadCpuTime() - start;
    FlushSlice();
}

void TEventLoop::FlushSlice()
{
    const auto start = ThreadCpuTime();
    // Each queuing costs a look at every member: within a round, at most every few milliseconds.
    if (std::chrono::steady_clock::now() - FLastSeal >= kSealEvery) {
        FLastSeal = std::chrono::steady_clock::now();
        SealBroadcasts();
    }
    const std::size_t end = std::min(FRound.size(), FRoundAt + kSliceSessions);
    for (; FRoundAt < end; ++FRoundAt)
        FRound[FRoundAt]->Flush();
    FRoundCost += ThreadCpuTime() - start;
    if (FRoundAt < FRound.size())
        return asio::post(FIo, [this] { FlushSlice(); });
    FRound.clear();
    FLastFlushEnd = std::chrono::steady_clock::now();
    FLastFlushCost = FRoundCost;
    FFlushPosted = false;
    // What came in during the round waits for the next, which keeps its distance.
    if (!FDirty.empty() || !FPending.empty())
        ScheduleRound();
    PublishQueued();
    if (FRoster)
        SpreadRoster();
}

void TEventLoop::ChargeQueued(std::int64_t delta)
{
    FQueuedDelta += delta;
    if (FQueuedDelta >= kQueuedStep || FQueuedDelta <= -kQueuedStep)
        PublishQueued();
}

void TEventLoop::PublishQueued()
{
    if (FQueuedDelta == 0)
        return;
    FPressure.ChargeQueued(FQueuedDelta);
    FQueuedDelta = 0;
}

void TEventLoop::Watch(std::shared_ptr<TSession> session)
{
    FWatched.push_back(std::move(session));
    if (FWatched.size() > 1)
        return;
    FWatchTimer.expires_after(kWatchPeriod);
    FWatchTimer.async_wait([this](const asio::error_code& error) {
        if (!error)
            CheckWatched();
    });
}

void TEventLoop::CheckWatched()
{
    const auto now = std::chrono::steady_clock::now();
    std::vector<std::shared_ptr<TSession>> watched;
    watched.swap(FWatched);
    for (auto& session : watched)
        if (session->CheckProgress(now))
            FWatched.push_back(std::move(session));
    if (FWatched.empty())
        return;
    FWatchTimer.expires_after(kWatchPeriod);
    FWatchTimer.async_wait([this](const asio::error_code& error) {
        if (!error)
            CheckWatched();
    });
}

void TEventLoop::Hold(std::shared_ptr<TSession> session)
{
    FHeld.push_back(std::move(session));
    if (FHeld.size() > 1)
        return;
    FHoldTimer.expires_after(kHoldPeriod);
    FHoldTimer.async_wait([this](const asio::error_code& error) {
        if (!error)
            CheckHeld();
    });
}

void TEventLoop::CheckHeld()
{
    std::vector<std::shared_ptr<TSession>> held;
    held.swap(FHeld);
    std::vector<std::shared_ptr<TSession>> resumed;
    for (auto& session : held)
        if (session->StillHeld())
            FHeld.push_back(std::move(session));
        else
            resumed.push_back(std::move(session));
    for (const auto& session : resumed)
        session->ResumeReading();
    if (FHeld.empty())
        return;
    FHoldTimer.expires_after(kHoldPeriod);
    FHoldTimer.async_wait([this](const asio::error_code& error) {
        if (!error)
            CheckHeld();
    });
}
