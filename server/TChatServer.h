#pragma once

#include "ServerFrames.h"
#include "TServerOptions.h"

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TSession;

// The one channel: who is logged in, by Id and by nick, and what everybody is sent. Runs entirely
// on one event loop, so nothing here is locked.
class TChatServer
{
public:
    // Binds and listens at once; throws asio::system_error when the address cannot be used.
    TChatServer(asio::io_context& io, TServerOptions options);
    ~TChatServer();
    TChatServer(const TChatServer&) = delete;
    TChatServer& operator=(const TChatServer&) = delete;

    asio::ip::tcp::endpoint LocalEndpoint() const;
    const TServerOptions& Options() const { return FOptions; }
    // Tells every client, stops accepting; the loop runs out of work once the clients are gone.
    void Shutdown();

    // Login accepted: gives the session its Id, then the welcome, the channel list, the user list
    // and everybody the entry line.
    void Join(TSession& session);
    TSession* FindById(std::string_view id) const;
    bool NickTaken(std::string_view nick, const TSession& except) const;
    void Rename(TSession& session, std::string nick);
    // The roster changed in a way the clients already learn from a 4/13 or 4/14 frame.
    void RosterEdited() { FRosterStale = true; }

    void Broadcast(const TSharedFrame& frame);
    void BroadcastServerLine(std::string_view text);

    // Called by sessions.
    void ScheduleFlush(std::shared_ptr<TSession> session);
    // The session has closed or is closing: it leaves the channel (posted, so that a broadcast
    // that dropped it is not disturbed).
    void Detach(std::shared_ptr<TSession> session);
    // Scratch space for reads: one loop, one buffer, whatever the number of clients.
    std::span<char> ReadBuffer() { return FReadBuffer; }

    std::size_t LoggedInCount() const { return FMembers.size(); }

private:
    void Accept();
    void OnAccepted(const asio::error_code& error, asio::ip::tcp::socket socket);
    void Leave(const std::shared_ptr<TSession>& session);
    void FlushAll();
    void PostFlush();
    const TSharedFrame& CurrentRoster();
    void RosterChanged();
    void BroadcastRoster();
    std::chrono::milliseconds RosterInterval() const;

    asio::io_context& FIo;
    TServerOptions FOptions;
    asio::ip::tcp::acceptor FAcceptor;
    asio::steady_timer FAcceptRetry;
    asio::steady_timer FRosterTimer;
    std::unordered_set<std::shared_ptr<TSession>> FSessions;
    std::vector<TSession*> FMembers; // logged in, in order of joining
    std::unordered_map<std::string, TSession*> FById;
    std::unordered_map<std::string, TSession*> FByNick;
    std::vector<std::shared_ptr<TSession>> FDirty;
    std::uint64_t FNextId = 1;
    TSharedFrame FRoster;
    std::uint64_t FRosterVersion = 0;
    bool FRosterStale = true;
    bool FRosterTimerArmed = false;
    std::chrono::steady_clock::time_point FLastRosterBroadcast{};
    bool FFlushPosted = false;
    asio::steady_timer FFlushTimer;
    std::chrono::steady_clock::time_point FLastFlushEnd{};
    std::chrono::steady_clock::duration FLastFlushCost{};
    bool FShuttingDown = false;
    std::array<char, 64 * 1024> FReadBuffer{};
};
