#pragma once

#include "ServerFrames.h"

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <thread>
#include <vector>

class TBackPressure;
class TSession;

// Where a member stands among the broadcasts its loop holds for the round.
struct TBroadcastMark
{
    bool Member = false;     // one who is not is never given a broadcast
    std::uint64_t Round = 0; // in any other round the member stands at its start
    std::size_t From = 0;    // the first held broadcast the member has not been given
};

// One event loop and the sessions it owns. A broadcast reaches each loop once and fans out there,
// so no session is ever touched from another thread.
class TEventLoop
{
public:
    // The loop of whoever runs `io`.
    TEventLoop(asio::io_context& io, TBackPressure& pressure);
    // A loop with a context and a thread of its own, started at once.
    explicit TEventLoop(TBackPressure& pressure);
    ~TEventLoop();
    TEventLoop(const TEventLoop&) = delete;
    TEventLoop& operator=(const TEventLoop&) = delete;

    asio::io_context& Io() { return FIo; }
    bool InThisThread() const { return FIo.get_executor().running_in_this_thread(); }
    // Lets an own thread end once its work is done; with `now`, at once.
    void Finish(bool now);
    void Join();

    // Runs `work` on this loop: at once when already on it.
    template <typename F> void Run(F&& work)
    {
        if (InThisThread())
            work();
        else
            asio::post(FIo, std::forward<F>(work));
    }

    // Only on this loop's thread.
    void Add(TSession* session);
    void Remove(TSession* session);
    // To every member, at the next round of writes at the latest: the broadcasts of a round go
    // into each member's queue as one frame.
    void FanOut(const TSharedFrame& frame);
    // Hands `member` the held broadcasts it has not been given, ahead of a frame to it alone, so
    // that it still gets everything in the order it was handled. The others' stay held: a frame
    // to one client costs one entry in one queue, not one in every member's.
    void CatchUp(TSession& member);
    // Queues the broadcasts held for the round for every member now.
    void SealBroadcasts()
    {
        if (!FPending.empty())
            QueuePending();
    }
    void FanOutRoster(const TSharedFrame& roster, std::uint64_t version);
    // Newcomers whose list has its place kept; each gets the first list built after it joined.
    void AwaitRoster(TSession& newcomer);
    void FanOutJoinRoster(const TSharedFrame& roster, std::uint64_t version);
    void ScheduleFlush(std::shared_ptr<TSession> session);
    // Sessions whose queue is past its high-water mark: checked for progress until it drains.
    void Watch(std::shared_ptr<TSession> session);
    // Senders not read from while the pressure lasts; read again once it is off them.
    void Hold(std::shared_ptr<TSession> session);
    // Bytes queued or written on this loop, passed on to the shared total in steps.
    void ChargeQueued(std::int64_t delta);
    TBackPressure& Pressure() { return FPressure; }
    // The write copies of this loop's sessions whose writes are under way, in bytes.
    std::size_t CopyHeld() const { return FCopyHeld; }
    void ChargeCopy(std::ptrdiff_t delta) { FCopyHeld += static_cast<std::size_t>(delta); }
    // Scratch space for reads: one per loop, whatever the number of clients.
    std::span<char> ReadBuffer() { return FReadBuffer; }

private:
    void ScheduleRound();
    std::size_t HeldFrom(TSession& member) const;
    void QueuePending();
    void FlushAll();
    void SpreadRoster();
    void FlushSlice();
    void CheckWatched();
    void CheckHeld();
    void PublishQueued();

    TBackPressure& FPressure;
    std::unique_ptr<asio::io_context> FOwned;
    asio::io_context& FIo;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> FWork;
    std::thread FThread;
    std::vector<TSession*> FMembers;    // logged in on this loop
    std::vector<TSharedFrame> FPending; // broadcasts not yet in the members' queues
    std::size_t FPendingBytes = 0;
    std::uint64_t FPendingRound = 1; // numbers the rounds of FPending, for the members' marks
    std::vector<std::shared_ptr<TSession>> FDirty;
    std::vector<std::shared_ptr<TSession>> FRound; // being written, from FRoundAt on
    std::size_t FRoundAt = 0;
    std::chrono::steady_clock::duration FRoundCost{};
    std::chrono::steady_clock::time_point FLastSeal{};
    bool FFlushPosted = false; // a round is due or under way
    asio::steady_timer FFlushTimer;
    std::chrono::steady_clock::time_point FLastFlushEnd{};
    std::chrono::steady_clock::duration FLastFlushCost{};
    std::vector<std::shared_ptr<TSession>> FAwaitingRoster;
    // The list being handed out a slice per round of writes, and the next member to get it.
    TSharedFrame FRoster;
    std::uint64_t FRosterVersion = 0;
    std::size_t FRosterNext = 0;
    std::vector<std::shared_ptr<TSession>> FWatched;
    asio::steady_timer FWatchTimer;
    std::vector<std::shared_ptr<TSession>> FHeld;
    asio::steady_timer FHoldTimer;
    std::int64_t FQueuedDelta = 0;
    std::size_t FCopyHeld = 0;
    std::array<char, 64 * 1024> FReadBuffer{};
};
