#pragma once

#include "ServerFrames.h"
#include "TBackPressure.h"
#include "TClusterLink.h"
#include "TServerOptions.h"
#include "Types.h"

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TEventLoop;
class TTlsContext;
class TSession;
struct TSessionUser;

// The one channel: who is logged in, by Id and by nick, and what everybody is sent. Sessions live
// on several event loops; the channel's tables are shared under one lock, a session only on its loop.
class TChatServer : public IClusterChannel
{
public:
    // Binds and listens at once; throws asio::system_error when the address cannot be used. `io` is
    // the first loop; Options().Threads - 1 more run on threads of their own.
    TChatServer(asio::io_context& io, TServerOptions options);
    ~TChatServer() override;
    TChatServer(const TChatServer&) = delete;
    TChatServer& operator=(const TChatServer&) = delete;

    // The plain port's, and the TLS port's; each only when that port is listened on.
    asio::ip::tcp::endpoint LocalEndpoint() const;
    asio::ip::tcp::endpoint TlsEndpoint() const;
    bool ListensPlain() const { return FPlain.Acceptor.is_open(); }
    bool ListensTls() const { return FTlsListener.Acceptor.is_open(); }
    // Reads the certificate and key again; empty on success, else why the old pair stays.
    std::string ReloadTls();
    const TServerOptions& Options() const { return FOptions; }
    TBackPressure& Pressure() { return FPressure; }
    // Tells every client, stops accepting; the loops run out of work once the clients are gone.
    // Call it on the first loop.
    void Shutdown();
    // Runs `ready` once the server can take logins: at once alone, in a cluster once it is joined.
    void WhenReady(std::function<void()> ready);
    // Runs `failed` if another live node of the cluster already has this node's name.
    void WhenNameTaken(std::function<void()> failed);

    // The nick in use that a wanted nick reads as (NickKey), when the change or login was refused.
    using TNickClash = std::optional<std::string>;
    // Login accepted: gives the session its Id, then the welcome, the channel list, the user list
    // and everybody the entry line. The nick has passed NickProblem already.
    TNickClash Join(TSession& session);
    TNickClash ChangeUserInfo(TSession& session, std::string nick, std::string avatar);
    void ChangeStatus(TSession& session, TUserStatus status);
    // To one session, on its own loop; false when no one has the Id.
    bool SendTo(std::string_view id, TSharedFrame frame);

    void Broadcast(const TSharedFrame& frame);

    // Called by sessions: the session has closed or is closing and leaves the channel (posted, so
    // that a broadcast that dropped it is not disturbed).
    void Detach(std::shared_ptr<TSession> session);
    // Called by sessions when their socket is closed: a closing session still holds a descriptor.
    void SocketClosed() { FOpenSockets.fetch_sub(1, std::memory_order_relaxed); }

private:
    struct TAddressLoad
    {
        std::size_t Connections = 0;
        double Tokens = 0; // new connections it may still open at once
        std::chrono::steady_clock::time_point At{};
    };

    struct TListener
    {
        TListener(asio::io_context& io) : Acceptor(io), Retry(io) {}
        asio::ip::tcp::acceptor Acceptor;
        asio::steady_timer Retry;
        bool Tls = false;
    };

    void Listen(TListener& listener, const std::string& address, std::uint16_t port);
    void Accept(TListener& listener);
    void ClusterFrame(const TSharedFrame& frame) override;
    void ClusterDeliver(const std::string& id, const TSharedFrame& frame) override;
    void ClusterJoined(TClusterUser user) override;
    void ClusterLeft(const std::string& id) override;
    void ClusterNodeGone(const std::string& node) override;
    void ClusterRoster(std::vector<TClusterUser> users) override;
    std::vector<std::pair<TClusterUser, std::string>> ClusterLocalUsers() override;
    TClusterUser ClusterUser(const TSessionUser& user) const;
    TNickClash JoinCluster(TSession& session);
    void FinishClusterJoin(const std::shared_ptr<TSession>& session, const TClusterLink::TClaim& claim);
    void AfterJoin(TSession& session, std::uint64_t firstRoster);
    TNickClash ChangeClusterUserInfo(TSession& session, std::string nick, std::string avatar);
    void FanOutLocal(const TSharedFrame& frame);
    void BuildClusterRosterLocked();
    // Counts the newcomer in, or says why it is refused; under FLock.
    std::string Admit(const asio::ip::address& address, TSession& session);
    void SweepAddresses(std::chrono::steady_clock::time_point now);
    void OnAccepted(TListener& listener, const asio::error_code& error, asio::ip::tcp::socket socket,
                    TEventLoop& loop);
    // A new connection's session, started on its loop unless the reserve of descriptors is gone.
    void TakeConnection(TListener& listener, asio::ip::tcp::socket socket, TEventLoop& loop);
    void Leave(const std::shared_ptr<TSession>& session);
    TSharedFrame CurrentRosterLocked();
    void RosterChanged();
    void ThrottleRoster();
    void BroadcastRoster();
    void ThrottleJoinRoster();
    void BuildJoinRoster();
    void RunWhenDue(asio::steady_timer& timer, bool& armed, std::chrono::steady_clock::time_point due,
                    void (TChatServer::*action)());
    std::chrono::milliseconds RosterInterval();

    asio::io_context& FIo;
    TServerOptions FOptions;
    TBackPressure FPressure;
    std::vector<std::unique_ptr<TEventLoop>> FLoops; // [0] runs on FIo
    std::size_t FNextLoop = 0;
    TListener FPlain;
    TListener FTlsListener;
    std::unique_ptr<TTlsContext> FTls;
    std::atomic<bool> FShuttingDown{false};
    std::atomic<std::size_t> FOpenSockets{0};

    // The channel's tables, shared by all loops.
    std::mutex FLock;
    std::unordered_set<std::shared_ptr<TSession>> FSessions;
    std::vector<TSession*> FMembers; // logged in, in order of joining
    std::unordered_map<std::string, TSession*> FById;
    std::unordered_map<std::string, TSession*> FByNick; // by NickKey
    std::uint64_t FNextId = 1;
    std::size_t FCeiling = 0;
    std::unordered_map<std::string, TAddressLoad> FAddresses;
    std::size_t FSweepAt = 1024;
    TSharedFrame FRoster;
    std::uint64_t FRosterVersion = 0;
    bool FRosterStale = true;       // to be built anew, not only appended to
    std::string FRosterText;        // the list without its US
    std::size_t FRosterCovered = 0; // members already in FRosterText

    // Roster coalescing, on the first loop only.
    asio::steady_timer FRosterTimer;
    bool FRosterTimerArmed = false;
    std::chrono::steady_clock::time_point FLastRosterBroadcast{};
    // Newcomers' lists, on the first loop only.
    asio::steady_timer FJoinRosterTimer;
    bool FJoinRosterTimerArmed = false;
    std::chrono::steady_clock::time_point FLastJoinRoster{};

    // Cluster mode only: the users of other nodes by Id number (joining order), under FLock.
    std::map<std::uint64_t, TClusterUser> FRemote;
    std::unique_ptr<TClusterLink> FCluster;
};
