#include "TSession.h"

#include "TChatServer.h"
#include "TEventLoop.h"
#include "TFrameHandlers.h"

#include <asio/post.hpp>
#include <asio/write.hpp>

namespace {
// Frames per gathered write, and reads per turn before other clients get theirs.
constexpr std::size_t BatchFrames = 1024;
constexpr int ReadsPerTurn = 4;
// Frames below this are copied together into one piece; larger ones are written from the shared
// buffer itself.
constexpr std::size_t CopyBelow = 2048;
// A session keeps no more scratch than this between writes, so idle clients stay small.
constexpr std::size_t KeptScratch = 64 * 1024;
} // namespace

TSession::TSession(TChatServer& server, TEventLoop& loop, asio::ip::tcp::socket socket)
    : FServer(server), FLoop(loop), FSocket(std::move(socket)), FTimer(FSocket.get_executor()),
      FQueue(server.Options().MaxQueuedBytes)
{
}

void TSession::Start()
{
    asio::error_code ignored;
    FSocket.set_option(asio::ip::tcp::no_delay(true), ignored);
    FSocket.non_blocking(true, ignored);
    FDeadline = TClock::now() + FServer.Options().LoginTimeout;
    ArmTimer();
    WaitReadable();
}

void TSession::Send(TSharedFrame frame)
{
    if (FState != EState::Open)
        return;
    if (!FQueue.Push(std::move(frame)))
        return Drop();
    RequestFlush();
}

void TSession::SendRoster(TSharedFrame roster, std::uint64_t version)
{
    if (FState != EState::Open)
        return;
    FQueue.PushRoster(std::move(roster));
    FRosterVersion = version;
    RequestFlush();
}

void TSession::CloseWithError(std::string_view text)
{
    if (FState != EState::Open)
        return;
    FState = EState::Closing;
    FQueue.PushFinal(ShareFrame(BuildError(text)));
    RequestFlush();
    FDeadline = TClock::now() + FServer.Options().CloseGrace;
    FTimer.cancel();
    ArmTimer();
    FServer.Detach(shared_from_this());
}

void TSession::Drop()
{
    if (FState == EState::Closed)
        return;
    const bool wasOpen = FState == EState::Open;
    FinishClose();
    if (wasOpen)
        FServer.Detach(shared_from_this());
}

void TSession::FinishClose()
{
    FState = EState::Closed;
    asio::error_code ignored;
    FSocket.close(ignored);
    FTimer.cancel();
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
    if (FWriting || FState == EState::Closed)
        return;
    const std::vector<TSharedFrame>& batch = FQueue.TakeBatch(BatchFrames);
    if (batch.empty()) {
        if (FState == EState::Closing && !FSentFin) {
            FSentFin = true;
            asio::error_code ignored;
            FSocket.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
        }
        return;
    }
    GatherBatch(batch);
    FWriting = true;
    asio::async_write(
        FSocket, FBuffers,
        [self = shared_from_this()](const asio::error_code& error, std::size_t) { self->OnWritten(error); });
}

void TSession::GatherBatch(const std::vector<TSharedFrame>& batch)
{
    // One piece per run of small frames: the kernel pays per piece and sendmsg takes at most 64,
    // while copying a short line costs next to nothing. The copies never move once reserved.
    std::size_t small = 0;
    for (const TSharedFrame& frame : batch)
        small += frame->size() < CopyBelow ? frame->size() : 0;
    FCopy.clear();
    FCopy.reserve(small);
    FBuffers.clear();
    bool inCopy = false;
    for (const TSharedFrame& frame : batch) {
        if (frame->size() >= CopyBelow) {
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
    FQueue.BatchDone();
    if (FCopy.capacity() > KeptScratch)
        std::string().swap(FCopy);
    if (FState == EState::Closed)
        return;
    if (error)
        return Drop();
    // More frames wait for the next round of writes; a closing session sends its FIN now.
    if (FQueue.Waiting())
        RequestFlush();
    else
        Flush();
}

void TSession::BeginIdleClock()
{
    FDeadline = TClock::now() + FServer.Options().IdleTimeout;
}

void TSession::ArmTimer()
{
    FTimer.expires_at(FDeadline);
    FTimer.async_wait([self = shared_from_this()](const asio::error_code& error) { self->OnTimer(error); });
}

void TSession::OnTimer(const asio::error_code& error)
{
    if (error || FState == EState::Closed)
        return;
    // Activity only moves the deadline; the timer catches up here instead of being reset per frame.
    if (TClock::now() < FDeadline)
        return ArmTimer();
    if (FState == EState::Closing)
        return FinishClose();
    CloseWithError(FLoggedIn ? ServerText::IdleTimeout : ServerText::LoginTimeout);
}

void TSession::WaitReadable()
{
    FSocket.async_wait(
        asio::ip::tcp::socket::wait_read,
        [self = shared_from_this()](const asio::error_code& error) { self->OnReadable(error); });
}

void TSession::OnReadable(const asio::error_code& error)
{
    if (FState == EState::Closed)
        return;
    if (error)
        return Drop();
    const std::span<char> buffer = FLoop.ReadBuffer();
    for (int i = 0; i < ReadsPerTurn; ++i) {
        asio::error_code readError;
        const std::size_t size = FSocket.read_some(asio::buffer(buffer.data(), buffer.size()), readError);
        // The reactor reports readiness by edges: wait again only once the socket is drained.
        if (readError == asio::error::would_block)
            return WaitReadable();
        if (readError)
            return FState == EState::Closing ? FinishClose() : Drop();
        if (FState == EState::Open && !Consume(buffer.data(), size) && FState == EState::Closed)
            return;
    }
    asio::post(FSocket.get_executor(), [self = shared_from_this()] { self->OnReadable({}); });
}

bool TSession::Consume(const char* data, std::size_t size)
{
    const std::size_t maxFrame = FServer.Options().MaxFrameSize;
    FFrames.Append(data, size);
    if (FLoggedIn)
        BeginIdleClock();
    while (auto frame = FFrames.TakeFrame()) {
        if (frame->size() > maxFrame) {
            CloseWithError(ServerText::FrameTooLarge);
            return false;
        }
        DispatchFrame(FServer, *this, *frame);
        if (FState != EState::Open)
            return false;
    }
    // The unfinished rest already reaches the limit without its US.
    if (FFrames.Pending() >= maxFrame) {
        CloseWithError(ServerText::FrameTooLarge);
        return false;
    }
    return true;
}
