#pragma once

#include "ServerFrames.h"
#include "TBackPressure.h"
#include "TEventLoop.h"
#include "TFrameBuffer.h"
#include "TOutboundQueue.h"
#include "Types.h"

#include <asio/ip/tcp.hpp>
#include <asio/ssl/context.hpp>
#include <asio/ssl/stream.hpp>
#include <asio/steady_timer.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TChatServer;
class TEventLoop;

struct TSessionUser
{
    std::string Id;
    std::string Nick;
    std::string Avatar;
    TUserStatus Status = usNormal;
    std::string EnterPhrase;
    std::string ExitPhrase;
};

// One client connection: reads and cuts frames, hands each to the server's handler table, and
// writes its queue in gathered batches. Every member runs on the server's one event loop.
class TSession : public std::enable_shared_from_this<TSession>
{
public:
    // With a TLS context the connection is TLS: the same frames, through the SSL stream.
    TSession(TChatServer& server, TEventLoop& loop, asio::ip::tcp::socket socket,
             std::shared_ptr<asio::ssl::context> tls = nullptr);

    // With a refusal, the client is told why and closed as soon as it can read it.
    void Start(std::string refusal = {});

    // A frame to this client alone: what its loop still holds for it goes first.
    void Send(TSharedFrame frame);
    // From the loop: broadcasts, in the order it hands them out.
    void SendBroadcast(TSharedFrame frame);
    TBroadcastMark& Mark() { return FMark; }
    // Lists are numbered as they are built: an older one than the client has is not sent again,
    // nor one built before the client joined, which would not hold it.
    void SendRoster(TSharedFrame roster, std::uint64_t version);
    // A newcomer's list keeps its place after the login's frames until list `from` or a later one.
    void ReserveRoster(std::uint64_t from);
    // The error frame, then a graceful close: the peer reads the text before the FIN.
    void CloseWithError(std::string_view text);
    // At once, without a word: for a peer that is gone or does not read.
    void Drop();
    // Starts a write of everything queued, unless one is under way.
    void Flush();

    void BeginIdleClock();
    // While a login or nick change waits for an answer from elsewhere, nothing more is read or
    // handled: the next frame may depend on it.
    void PauseUntilAnswered() { FAwaitingAnswer = true; }
    void ResumeAnswered();

    // Back-pressure, on the session's loop. False once the queue no longer needs watching; a
    // queue without progress for the stall time gets its client cut off.
    bool CheckProgress(std::chrono::steady_clock::time_point now);
    bool StillHeld();
    void ResumeReading();
    const std::shared_ptr<TSenderLoad>& Load() const { return FLoad; }

    // The address whose connection count holds this session; empty when it is not counted.
    const std::string& CountedAddress() const { return FCountedAddress; }
    void SetCountedAddress(std::string key) { FCountedAddress = std::move(key); }

    bool LoggedIn() const { return FLoggedIn; }
    void SetLoggedIn() { FLoggedIn = true; }
    bool Open() const { return FState == TState::Open; }
    TEventLoop& Loop() { return FLoop; }
    TSessionUser& User() { return FUser; }
    const TSessionUser& User() const { return FUser; }
    std::uint64_t RosterVersion() const { return FRosterVersion; }
    bool RosterReserved() const { return FQueue.RosterReserved(); }

private:
    enum class TState
    {
        Open,
        Closing, // error frame queued; reading only to drain until the peer closes
        Closed
    };
    using TClock = std::chrono::steady_clock;

    void WaitReadable();
    void OnHandshake(const asio::error_code& error);
    // One line on standard error about this peer.
    void Log(std::string_view what);
    void OnReceived(const asio::error_code& error, std::size_t size);
    void OnReadable(const asio::error_code& error);
    // False when the session stopped being open while the bytes were handled.
    bool Consume(const char* data, std::size_t size);
    // The login or idle deadline, or the end of the time an unfinished frame has, if sooner.
    TClock::time_point Deadline() const;
    bool FrameLate(TClock::time_point now) const;
    void ArmTimer();
    void OnTimer(const asio::error_code& error);
    void OnWritten(const asio::error_code& error);
    void FinishClose();
    void RequestFlush();
    // Frames below this size are copied into the batch's scratch.
    std::size_t CopyLimit() const;
    void GatherBatch(const std::vector<TSharedFrame>& batch, std::size_t copyBelow);
    // Forgets what waits and closes with the error: for a client that does not read.
    void Cut(std::string_view text);
    void ChargeSince(std::size_t bytesBefore);
    void EnterCongestion();
    static bool IsRelayed(std::string_view frame);
    void RefillBudget();
    void SpendLineToken();
    void LeaveCongestion();

    TChatServer& FServer;
    TEventLoop& FLoop;
    asio::ip::tcp::socket FSocket;
    std::shared_ptr<asio::ssl::context> FTlsContext;
    // Over FSocket; null on the plain port, whose path stays as it was.
    std::unique_ptr<asio::ssl::stream<asio::ip::tcp::socket&>> FTls;
    bool FHandshaking = false;
    std::string FRefusal; // told once the handshake is done
    bool FFirstBytes = true;
    asio::steady_timer FTimer;
    TClock::time_point FDeadline;
    TClock::time_point FFrameBegun{}; // of the unfinished frame; the epoch when there is none
    TFrameBuffer FFrames;
    TOutboundQueue FQueue;
    std::vector<asio::const_buffer> FBuffers;
    std::string FCopy;            // small frames of the batch, back to back
    std::size_t FCopyCharged = 0; // FCopy's share of the loop's copies while the write is under way
    std::shared_ptr<TSenderLoad> FLoad;
    TClock::time_point FLastProgress; // the last write begun or finished
    // Line budget: tokens for lines, refilled at the line rate up to the burst.
    double FTokens = 0;
    TClock::time_point FBudgetAt;
    bool FOutOfBudget = false;
    TSessionUser FUser;
    std::string FCountedAddress;
    TBroadcastMark FMark;
    std::uint64_t FRosterVersion = 0;
    std::uint64_t FRosterFrom = 0; // the first list that holds this client
    TState FState = TState::Open;
    bool FLoggedIn = false;
    bool FWriting = false;
    bool FFlushRequested = false;
    bool FSentFin = false;
    bool FCongested = false; // past the high-water mark and still making progress
    bool FStalled = false;   // past it without progress: holds nobody back
    bool FWatched = false;
    bool FAwaitingAnswer = false;
    bool FCut = false; // closed for not reading: the socket is reset, not drained
    // What the reactor reads as data arrives; the rest is drained through the loop's buffer.
    std::array<char, 512> FFirstRead;
};
