#include "TSession.h"

#include "TChatServer.h"
#include "TEventLoop.h"
#include "TFrameHandlers.h"

#include <asio/post.hpp>
#include <asio/write.hpp>

#include <algorithm>
#include <iostream>
#include <limits>
#include <utility>

namespace {
// Frames per gathered write, and reads per turn before other clients get theirs.
constexpr std::size_t kBatchFrames = 1024;
constexpr int kReadsPerTurn = 4;
// Bytes taken from a sender between two looks at the back-pressure: what one read adds to every
// queue, ahead of a quiet sender's next line.
constexpr std::size_t kReadChunk = 16 * 1024;
// Frames below this are copied together into one piece; larger ones are written from the shared
// buffer itself.
constexpr std::size_t kCopyBelow = 2048;
// Bytes of small frames copied per write: the copy is per session and waits as long as the
// socket does, so thousands of slow readers each hold one. Frames past it go in the next write.
constexpr std::size_t kCopiedPerWrite = 16 * 1024;
} // namespace

TSession::TSession(TChatServer& server, TEventLoop& loop, asio::ip::tcp::socket socket,
                   std::shared_ptr<asio::ssl::context> tls)
    : FServer(server), FLoop(loop), FSocket(std::move(socket)), FTlsContext(std::move(tls)),
      FTimer(FSocket.get_executor()), FQueue(server.Options().MaxQueuedBytes),
      FLoad(server.Pressure().NewSender())
{
    if (FTlsContext)
        FTls = std::make_unique<asio::ssl::stream<asio::ip::tcp::socket&>>(FSocket, *FTlsContext);
}

void TSession::Log(std::string_view what)
{
    asio::error_code error;
    const auto peer = FSocket.remote_endpoint(error);
    std::string line = "quillo-server: ";
    line.append(error ? std::string("a client")
                      : peer.address().to_string() + ":" + std::to_string(peer.port()));
    line.append(": ").append(what).push_back('\n');
    std::cerr << line << std::flush;
}

void TSession::OnHandshake(const asio::error_code& error)
{
    FHandshaking = false;
    if (FState == TState::Closed)
        return;
    if (error) {
        Log("TLS handshake failed (" + error.message() + "), closed");
        return Drop();
    }
    WaitReadable();
    if (!FRefusal.empty())
        CloseWithError(std::exchange(FRefusal, {}));
    else if (!FQueue.Empty())
        RequestFlush();
}

void TSession::Start(std::string refusal)
{
    asio::error_code ignored;
    FSocket.set_option(asio::ip::tcp::no_delay(true), ignored);
    FSocket.non_blocking(true, ignored);
    FDeadline = TClock::now() + FServer.Options().LoginTimeout;
    FLastProgress = TClock::now();
    FBudgetAt = FLastProgress;
    FTokens = static_cast<double>(FServer.Options().LineBurst);
    ArmTimer();
    if (FTls) {
        FHandshaking = true;
        FRefusal = std::move(refusal);
        FTls->async_handshake(
            asio::ssl::stream_base::server,
            [self = shared_from_this()](const asio::error_code& error) { self->OnHandshake(error); });
        return;
    }
    WaitReadable();
    if (!refusal.empty())
        CloseWithError(refusal);
}

void TSession::Send(TSharedFrame frame)
{
    if (FState != TState::Open)
        return;
    FLoop.CatchUp(*this);
    SendBroadcast(std::move(frame));
}

void TSession::SendBroadcast(TSharedFrame frame)
{
    if (FState != TState::Open)
        return;
    const std::size_t before = FQueue.Bytes();
    if (!FQueue.Push(std::move(frame)))
        return Cut(WithNumber(ServerText::kQueueFull, FServer.Options().MaxQueuedBytes >> 20));
    ChargeSince(before);
    if (FStalled && FLoop.Pressure().OverCeiling())
        return Cut(WithNumber(ServerText::kQueueFull, FServer.Options().MaxQueuedBytes >> 20));
    if (!FCongested && !FStalled && FQueue.Bytes() > FServer.Options().HighWaterBytes)
        EnterCongestion();
    RequestFlush();
}

void TSession::ChargeSince(std::size_t bytesBefore)
{
    FLoop.ChargeQueued(static_cast<std::int64_t>(FQueue.Bytes()) - static_cast<std::int64_t>(bytesBefore));
}

void TSession::EnterCongestion()
{
    // Progress counts from here unless a write is already under way (and perhaps stuck).
    if (!FWriting)
        FLastProgress = TClock::now();
    FCongested = true;
    FLoop.Pressure().SetCongested(true);
    if (!FWatched) {
        FWatched = true;
        FLoop.Watch(shared_from_this());
    }
}

void TSession::LeaveCongestion()
{
    if (!FCongested)
        return;
    FCongested = false;
    FLoop.Pressure().SetCongested(false);
}

bool TSession::CheckProgress(TClock::time_point now)
{
    if (FState != TState::Open) {
        FWatched = false;
        return false;
    }
    const auto quiet = now - FLastProgress;
    if (!FQueue.Empty() && quiet >= FServer.Options().StallTimeout) {
        FWatched = false;
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(FServer.Options().StallTimeout);
        Cut(WithNumber(ServerText::kStalled, static_cast<std::size_t>(seconds.count())));
        return false;
    }
    // One client that stops reading must not slow everyone else down.
    if (FCongested && quiet >= FServer.Options().StallGrace) {
        LeaveCongestion();
        FStalled = true;
    }
    FWatched = FCongested || FStalled;
    return FWatched;
}

bool TSession::IsRelayed(std::string_view frame)
{
    // Lines, requests and private messages: what a client sends to others.
    return frame.size() >= 2 && frame[0] == 4 && frame[1] >= 1 && frame[1] <= 6;
}

void TSession::RefillBudget()
{
    const auto now = TClock::now();
    const double rate = FServer.Options().LineRate;
    const std::chrono::duration<double> elapsed = now - FBudgetAt;
    FBudgetAt = now;
    FTokens = std::min(FTokens + elapsed.count() * rate, static_cast<double>(FServer.Options().LineBurst));
    FOutOfBudget = FTokens < 1;
}

void TSession::SpendLineToken()
{
    if (FServer.Options().LineRate <= 0)
        return;
    RefillBudget();
    FTokens -= 1;
    FOutOfBudget = FTokens < 1;
}

bool TSession::StillHeld()
{
    if (FState != TState::Open)
        return false;
    if (FOutOfBudget)
        RefillBudget();
    return FOutOfBudget || FLoop.Pressure().ShouldHold(*FLoad);
}

void TSession::ResumeAnswered()
{
    FAwaitingAnswer = false;
    // A closing session has its own reads; a second one must not start beside them.
    if (FState == TState::Open)
        ResumeReading();
}

void TSession::ResumeReading()
{
    if (FState == TState::Closed)
        return;
    // Frames left buffered when the budget ran out go first.
    if (FState == TState::Open && FFrames.Pending() > 0 && !Consume(nullptr, 0))
        return;
    if (FState == TState::Open && FOutOfBudget)
        return FLoop.Hold(shared_from_this());
    OnReadable({});
}

void TSession::Cut(std::string_view text)
{
    const std::size_t before = FQueue.Bytes();
    FQueue.DiscardWaiting();
    ChargeSince(before);
    FCut = true;
    CloseWithError(text);
}

void TSession::SendRoster(TSharedFrame roster, std::uint64_t version)
{
    if (FState != TState::Open || version < FRosterFrom || version <= FRosterVersion)
        return;
    FLoop.CatchUp(*this);
    FQueue.PushRoster(std::move(roster));
    FRosterVersion = version;
    RequestFlush();
}

void TSession::ReserveRoster(std::uint64_t from)
{
    FRosterFrom = from;
    FQueue.ReserveRoster();
}

void TSession::CloseWithError(std::string_view text)
{
    if (FState != TState::Open)
        return;
    // What was broadcast before the error still comes before it.
    FLoop.CatchUp(*this);
    FState = TState::Closing;
    LeaveCongestion();
    FStalled = false;
    const std::size_t before = FQueue.Bytes();
    FQueue.PushFinal(ShareFrame(BuildError(text)));
    ChargeSince(before);
    RequestFlush();
    FDeadline = TClock::now() + FServer.Options().CloseGrace;
    FTimer.cancel();
    ArmTimer();
    FServer.Detach(shared_from_this());
}

void TSession::Drop()
{
    if (FState == TState::Closed)
        return;
    const bool wasOpen = FState == TState::Open;
    LeaveCongestion();
    FinishClose();
    if (wasOpen)
        FServer.Detach(shared_from_this());
}

void TSession::FinishClose()
{
    FState = TState::Closed;
    const std::size_t before = FQueue.Bytes();
    FQueue.DiscardWaiting();
    ChargeSince(before);
    asio::error_code ignored;
    // A client cut off for not reading has full buffers; a reset frees them at once.
    if (FCut)
        FSocket.set_option(asio::socket_base::linger(true, 0), ignored);
    FSocket.close(ignored);
    FTimer.cancel();
    FServer.SocketClosed();
}

void TSession::RequestFlush()
{
    if (FFlushRequested || FWriting)
        return;
    FFlushRequested = true;
    FLoop.ScheduleFlush(shared_from_this());
}

void TSession::Flush()
{
    FFlushRequested = false;
    if (FWriting || FState == TState::Closed || FHandshaking)
        return;
    const std::size_t copyBelow = CopyLimit();
    const std::vector<TSharedFrame>& batch = FQueue.TakeBatch(kBatchFrames, copyBelow, kCopiedPerWrite);
    if (batch.empty()) {
        if (FState == TState::Closing && !FSentFin) {
            FSentFin = true;
            asio::error_code ignored;
            FSocket.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
        }
        return;
    }
    GatherBatch(batch, copyBelow);
    FCopyCharged = FCopy.capacity();
    FLoop.ChargeCopy(static_cast<std::ptrdiff_t>(FCopyCharged));
    FWriting = true;
    FLastProgress = TClock::now();
    auto done = [self = shared_from_this()](const asio::error_code& error, std::size_t) {
        self->OnWritten(error);
    };
    if (FTls)
        asio::async_write(*FTls, FBuffers, std::move(done));
    else
        asio::async_write(FSocket, FBuffers, std::move(done));
}

std::size_t TSession::CopyLimit() const
{
    if (FTls)
        return std::numeric_limits<std::size_t>::max();
    // A crowd of slow readers would each hold a copy while its write waits: past the loop's bound,
    // writes go out from the shared frames themselves, more pieces for no memory.
    return FLoop.CopyHeld() < FServer.Options().WriteCopiesPerLoop ? kCopyBelow : 0;
}

void TSession::GatherBatch(const std::vector<TSharedFrame>& batch, std::size_t copyBelow)
{
    // One piece per run of small frames: the kernel pays per piece and sendmsg takes at most 64,
    // while copying a short line costs next to nothing. The copies never move once reserved.
    // TLS encrypts one piece per record anyway: everything is copied into one, for full records.
    std::size_t small = 0;
    for (const TSharedFrame& frame : batch)
        small += frame->size() < copyBelow ? frame->size() : 0;
    FCopy.clear();
    FCopy.reserve(small);
    FBuffers.clear();
    bool inCopy = false;
    for (const TSharedFrame& frame : batch) {
        if (frame->size() >= copyBelow) {
            FBuffers.emplace_back(frame->data(), frame->size());
            inCopy = false;
            continue;
        }
        const std::size_t at = FCopy.size();
        FCopy.append(*frame);
        if (inCopy)
            FBuffers.back() =
                asio::const_buffer(FBuffers.back().data(), FBuffers.back().size() + frame->size());
        else
            FBuffers.emplace_back(FCopy.data() + at, frame->size());
        inCopy = true;
    }
}

void TSession::OnWritten(const asio::error_code& error)
{
    FWriting = false;
    FLoop.ChargeCopy(-static_cast<std::ptrdiff_t>(FCopyCharged));
    FCopyCharged = 0;
    const std::size_t before = FQueue.Bytes();
    FQueue.BatchDone();
    ChargeSince(before);
    // No scratch is kept between writes, so thousands of clients cost none and the loop's count of
    // copies is exact.
    std::string().swap(FCopy);
    if (FState == TState::Closed)
        return;
    if (error)
        return Drop();
    FLastProgress = TClock::now();
    if (FStalled) {
        FStalled = false;
        if (FQueue.Bytes() > FServer.Options().HighWaterBytes)
            EnterCongestion();
    } else if (FCongested && FQueue.Bytes() < FServer.Options().LowWaterBytes) {
        LeaveCongestion();
    }
    // More frames wait for the next round of writes; a closing session sends its FIN now.
    if (FQueue.Waiting())
        RequestFlush();
    else
        Flush();
}

void TSession::BeginIdleClock()
{
    FDeadline = TClock::now() + FServer.Options().IdleTimeout;
    // An idle time shorter than the login time moves the deadline forward: the timer must follow.
    if (FTimer.expiry() > FDeadline) {
        FTimer.cancel();
        ArmTimer();
    }
}

TSession::TClock::time_point TSession::Deadline() const
{
    if (FState != TState::Open || FFrameBegun == TClock::time_point{})
        return FDeadline;
    return std::min(FDeadline, FFrameBegun + FServer.Options().FrameTimeout);
}

bool TSession::FrameLate(TClock::time_point now) const
{
    return FFrameBegun != TClock::time_point{} && now >= FFrameBegun + FServer.Options().FrameTimeout;
}

void TSession::ArmTimer()
{
    // Never more than one frame time-out ahead: a frame begun after this is still caught in time,
    // without re-arming the timer whenever one begins.
    FTimer.expires_at(std::min(Deadline(), TClock::now() + FServer.Options().FrameTimeout));
    FTimer.async_wait([self = shared_from_this()](const asio::error_code& error) { self->OnTimer(error); });
}

void TSession::OnTimer(const asio::error_code& error)
{
    if (error || FState == TState::Closed)
        return;
    // Activity only moves the deadline; the timer catches up here instead of being reset per frame.
    const auto now = TClock::now();
    if (now < Deadline())
        return ArmTimer();
    if (FState == TState::Closing)
        return FinishClose();
    if (FHandshaking) {
        Log("TLS handshake not completed in time, closed");
        return Drop();
    }
    if (FrameLate(now))
        return CloseWithError(ServerText::kFrameTimeout);
    CloseWithError(FLoggedIn ? ServerText::kIdleTimeout : ServerText::kLoginTimeout);
}

void TSession::WaitReadable()
{
    // A read of its own rather than a readiness wait: the reactor reads as the bytes come, and
    // queuing it costs no system call, where each readiness wait re-registers the socket.
    auto done = [self = shared_from_this()](const asio::error_code& error, std::size_t size) {
        self->OnReceived(error, size);
    };
    if (FTls)
        FTls->async_read_some(asio::buffer(FFirstRead), std::move(done));
    else
        FSocket.async_read_some(asio::buffer(FFirstRead), std::move(done));
}

void TSession::OnReceived(const asio::error_code& error, std::size_t size)
{
    if (FState == TState::Closed)
        return;
    if (error)
        return FState == TState::Closing ? FinishClose() : Drop();
    // A TLS record header (handshake, version 3.x) where a frame should begin.
    if (std::exchange(FFirstBytes, false) && !FTls && size >= 2 && FFirstRead[0] == 0x16 &&
        FFirstRead[1] == 3) {
        Log("a TLS client on the plain port, closed");
        return Drop();
    }
    if (FState == TState::Open && !Consume(FFirstRead.data(), size) && FState == TState::Closed)
        return;
    if (FAwaitingAnswer)
        return;
    // A short read took everything there was.
    if (size < FFirstRead.size() && !StillHeld())
        return WaitReadable();
    OnReadable({});
}

void TSession::OnReadable(const asio::error_code& error)
{
    if (FState == TState::Closed)
        return;
    if (error)
        return Drop();
    // The SSL stream has no readiness of its own to drain by: one read at a time, from its buffer.
    if (FTls) {
        if (FState == TState::Open && FLoggedIn && (FOutOfBudget || FLoop.Pressure().ShouldHold(*FLoad)))
            return FLoop.Hold(shared_from_this());
        return WaitReadable();
    }
    const std::span<char> buffer = FLoop.ReadBuffer();
    for (int i = 0; i < kReadsPerTurn; ++i) {
        if (FAwaitingAnswer)
            return;
        // Not read from while it is among the heaviest senders and a reader is behind; the kernel's
        // buffers slow it down meanwhile.
        if (FState == TState::Open && FLoggedIn && (FOutOfBudget || FLoop.Pressure().ShouldHold(*FLoad)))
            return FLoop.Hold(shared_from_this());
        asio::error_code readError;
        const std::size_t wanted = std::min(buffer.size(), kReadChunk);
        const std::size_t size = FSocket.read_some(asio::buffer(buffer.data(), wanted), readError);
        // The reactor reports readiness by edges: wait again only once the socket is drained.
        if (readError == asio::error::would_block)
            return WaitReadable();
        if (readError)
            return FState == TState::Closing ? FinishClose() : Drop();
        if (FState == TState::Open && !Consume(buffer.data(), size) && FState == TState::Closed)
            return;
        if (FAwaitingAnswer)
            return;
        // Lines left buffered for want of budget are taken up by the hold: the client may well send
        // nothing more until it has them.
        if (FOutOfBudget)
            return FLoop.Hold(shared_from_this());
        if (size < wanted)
            return WaitReadable();
    }
    asio::post(FSocket.get_executor(), [self = shared_from_this()] { self->OnReadable({}); });
}

bool TSession::Consume(const char* data, std::size_t size)
{
    const std::size_t maxFrame = FServer.Options().MaxFrameSize;
    if (size > 0)
        FFrames.Append(data, size);
    bool whole = false;
    // Out of line budget, the rest stays buffered until the budget has refilled.
    while (!FOutOfBudget && !FAwaitingAnswer) {
        const auto frame = FFrames.TakeFrame();
        if (!frame)
            break;
        whole = true;
        if (frame->size() > maxFrame) {
            CloseWithError(ServerText::kFrameTooLarge);
            return false;
        }
        const bool line = FLoggedIn && IsRelayed(*frame);
        DispatchFrame(FServer, *this, *frame);
        if (FState != TState::Open)
            return false;
        if (line)
            SpendLineToken();
    }
    // The unfinished rest already reaches the limit without its US.
    if (!FOutOfBudget && FFrames.Pending() >= maxFrame) {
        CloseWithError(ServerText::kFrameTooLarge);
        return false;
    }
    // Only whole frames count as being heard from; a frame begun has its own time to end in.
    // Frames left buffered for want of budget are whole, and waiting on the server.
    const auto now = TClock::now();
    if ((whole || FOutOfBudget) && FLoggedIn)
        FDeadline = now + FServer.Options().IdleTimeout;
    if (FFrames.Pending() == 0 || FOutOfBudget)
        FFrameBegun = {};
    else if (whole || FFrameBegun == TClock::time_point{})
        FFrameBegun = now;
    return true;
}
