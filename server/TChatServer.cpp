#include "TChatServer.h"

#include "Codec.h"
#include "Frames.h"
#include "NickRules.h"
#include "TEventLoop.h"
#include "TSession.h"
#include "TTlsContext.h"

#include <asio/post.hpp>

#include <algorithm>
#include <sys/resource.h>

namespace {
constexpr auto AcceptRetryDelay = std::chrono::milliseconds(100);
// Descriptors kept back from clients: listeners, the loops' own, log files, a reload's reads.
constexpr std::size_t ReservedDescriptors = 64;
// Refused connections still being told why, beyond the ceiling; past these they are closed unheard.
constexpr std::size_t RefusalSlack = 32;

std::size_t DescriptorCeiling()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::size_t{1} << 20;
    const auto soft = static_cast<std::size_t>(limit.rlim_cur);
    return soft > 2 * ReservedDescriptors ? soft - ReservedDescriptors - RefusalSlack : soft / 2;
}

asio::ip::address Unmapped(const asio::ip::address& address)
{
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
    return address;
}

std::string Announcement(const TSessionUser& user, const std::string& phrase, std::string_view fallback)
{
    return phrase.empty() ? user.Nick + std::string(fallback) : user.Nick + ": " + phrase;
}
} // namespace

TChatServer::TChatServer(asio::io_context& io, TServerOptions options)
    : FIo(io), FOptions(std::move(options)), FPressure(FOptions), FPlain(io), FTlsListener(io),
      FRosterTimer(io)
{
    const std::size_t fromDescriptors = DescriptorCeiling();
    FCeiling =
        FOptions.MaxConnections == 0 ? fromDescriptors : std::min(FOptions.MaxConnections, fromDescriptors);
    FLoops.push_back(std::make_unique<TEventLoop>(io, FPressure));
    for (int i = 1; i < FOptions.Threads; ++i)
        FLoops.push_back(std::make_unique<TEventLoop>(FPressure));
    if (!FOptions.TlsCertFile.empty())
        FTls = std::make_unique<TTlsContext>(FOptions.TlsCertFile, FOptions.TlsKeyFile);
    if (FOptions.ListenPlain)
        Listen(FPlain, FOptions.Address, FOptions.Port);
    if (FTls) {
        FTlsListener.Tls = true;
        Listen(FTlsListener, FOptions.TlsAddress, FOptions.TlsPort);
    }
}

void TChatServer::Listen(TListener& listener, const std::string& address, std::uint16_t port)
{
    const asio::ip::tcp::endpoint endpoint(asio::ip::make_address(address), port);
    listener.Acceptor.open(endpoint.protocol());
    listener.Acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true));
    listener.Acceptor.bind(endpoint);
    listener.Acceptor.listen(asio::socket_base::max_listen_connections);
    Accept(listener);
}

asio::ip::tcp::endpoint TChatServer::TlsEndpoint() const
{
    return FTlsListener.Acceptor.local_endpoint();
}

std::string TChatServer::ReloadTls()
{
    return FTls ? FTls->Reload() : std::string("no TLS port is listened on");
}

TChatServer::~TChatServer()
{
    // After a shutdown the other loops finish their goodbyes; otherwise they stop where they are.
    for (auto& loop : FLoops)
        loop->Finish(!FShuttingDown);
    for (auto& loop : FLoops)
        loop->Join();
}

asio::ip::tcp::endpoint TChatServer::LocalEndpoint() const
{
    return FPlain.Acceptor.local_endpoint();
}

void TChatServer::Accept(TListener& listener)
{
    TEventLoop& loop = *FLoops[FNextLoop++ % FLoops.size()];
    listener.Acceptor.async_accept(
        loop.Io(), [this, &listener, &loop](const asio::error_code& error, asio::ip::tcp::socket socket) {
            OnAccepted(listener, error, std::move(socket), loop);
        });
}

void TChatServer::OnAccepted(TListener& listener, const asio::error_code& error, asio::ip::tcp::socket socket,
                             TEventLoop& loop)
{
    if (FShuttingDown || error == asio::error::operation_aborted)
        return;
    if (error) {
        // Out of descriptors or the like: try again shortly instead of spinning.
        listener.Retry.expires_after(AcceptRetryDelay);
        listener.Retry.async_wait([this, &listener](const asio::error_code& waitError) {
            if (!waitError && !FShuttingDown)
                Accept(listener);
        });
        return;
    }
    asio::error_code endpointError;
    const asio::ip::tcp::endpoint peer = socket.remote_endpoint(endpointError);
    if (endpointError) {
        Accept(listener);
        return;
    }
    auto session =
        std::make_shared<TSession>(*this, loop, std::move(socket), listener.Tls ? FTls->Current() : nullptr);
    std::string refusal;
    {
        std::lock_guard lock(FLock);
        if (FOpenSockets.load(std::memory_order_relaxed) >= FCeiling + RefusalSlack) {
            // Even the refusals would eat the reserve: closed unheard.
            Accept(listener);
            return;
        }
        refusal = Admit(Unmapped(peer.address()), *session);
        FSessions.insert(session);
        FOpenSockets.fetch_add(1, std::memory_order_relaxed);
    }
    loop.Run([session, refusal = std::move(refusal)]() mutable { session->Start(std::move(refusal)); });
    Accept(listener);
}

std::string TChatServer::Admit(const asio::ip::address& address, TSession& session)
{
    if (FOpenSockets.load(std::memory_order_relaxed) >= FCeiling)
        return std::string(ServerText::ServerFull);
    if (address.is_loopback() && !FOptions.LimitLoopback)
        return {};
    const auto now = std::chrono::steady_clock::now();
    if (FAddresses.size() >= FSweepAt)
        SweepAddresses(now);
    std::string key = address.to_string();
    auto [it, added] = FAddresses.try_emplace(key);
    TAddressLoad& load = it->second;
    if (FOptions.ConnectRate > 0) {
        if (added)
            load.Tokens = FOptions.ConnectRate;
        else
            load.Tokens = std::min(FOptions.ConnectRate,
                                   load.Tokens + std::chrono::duration<double>(now - load.At).count() *
                                                     FOptions.ConnectRate);
        load.At = now;
        if (load.Tokens < 1)
            return std::string(ServerText::ConnectingTooFast);
    }
    if (FOptions.MaxPerAddress > 0 && load.Connections >= FOptions.MaxPerAddress)
        return WithNumber(ServerText::TooManyFromAddress, FOptions.MaxPerAddress);
    load.Tokens -= 1;
    ++load.Connections;
    session.SetCountedAddress(std::move(key));
    return {};
}

void TChatServer::SweepAddresses(std::chrono::steady_clock::time_point now)
{
    // An address with nothing open and a full bucket holds nothing worth remembering.
    const double rate = FOptions.ConnectRate;
    std::erase_if(FAddresses, [&](const auto& entry) {
        const TAddressLoad& load = entry.second;
        return load.Connections == 0 &&
               (rate <= 0 ||
                load.Tokens + std::chrono::duration<double>(now - load.At).count() * rate >= rate);
    });
    FSweepAt = std::max<std::size_t>(1024, 2 * FAddresses.size());
}

void TChatServer::Shutdown()
{
    if (FShuttingDown.exchange(true))
        return;
    asio::error_code ignored;
    for (TListener* listener : {&FPlain, &FTlsListener}) {
        listener->Acceptor.close(ignored);
        listener->Retry.cancel();
    }
    FRosterTimer.cancel();
    std::vector<std::shared_ptr<TSession>> sessions;
    {
        std::lock_guard lock(FLock);
        sessions.assign(FSessions.begin(), FSessions.end());
    }
    for (const auto& session : sessions)
        session->Loop().Run([session] { session->CloseWithError(ServerText::ShuttingDown); });
    for (auto& loop : FLoops)
        loop->Finish(false);
}

TChatServer::TNickClash TChatServer::Join(TSession& session)
{
    TSessionUser& user = session.User();
    TSharedFrame roster;
    std::uint64_t version = 0;
    {
        std::lock_guard lock(FLock);
        auto [it, added] = FByNick.emplace(NickKey(user.Nick), &session);
        if (!added)
            return it->second->User().Nick;
        user.Id = std::to_string(FNextId++);
        FById.emplace(user.Id, &session);
        FMembers.push_back(&session);
        roster = CurrentRosterLocked();
        version = FRosterVersion;
    }
    session.SetLoggedIn();
    session.BeginIdleClock();
    session.Loop().Add(&session);
    session.Send(ShareFrame(BuildWelcome()));
    session.Send(ShareFrame(BuildChannelList()));
    session.Loop().SendJoinRoster(session, roster, version);
    Broadcast(ShareFrame(BuildServerLine(Announcement(user, user.EnterPhrase, ServerText::Entered))));
    RosterChanged();
    return std::nullopt;
}

void TChatServer::Leave(const std::shared_ptr<TSession>& session)
{
    const TSessionUser& user = session->User();
    {
        std::lock_guard lock(FLock);
        if (FSessions.erase(session) == 0)
            return;
        if (!session->CountedAddress().empty())
            if (auto it = FAddresses.find(session->CountedAddress()); it != FAddresses.end())
                --it->second.Connections;
        if (!session->LoggedIn())
            return;
        FById.erase(user.Id);
        if (auto it = FByNick.find(NickKey(user.Nick)); it != FByNick.end() && it->second == session.get())
            FByNick.erase(it);
        FMembers.erase(std::find(FMembers.begin(), FMembers.end(), session.get()));
        FRosterStale = true;
    }
    session->Loop().Remove(session.get());
    if (FShuttingDown)
        return;
    Broadcast(ShareFrame(BuildServerLine(Announcement(user, user.ExitPhrase, ServerText::Left))));
    RosterChanged();
}

TChatServer::TNickClash TChatServer::ChangeUserInfo(TSession& session, std::string nick, std::string avatar)
{
    TSessionUser& user = session.User();
    {
        std::lock_guard lock(FLock);
        std::string key = NickKey(nick);
        // Another case or spacing of one's own nick is a change like any other.
        if (auto it = FByNick.find(key); it != FByNick.end() && it->second != &session)
            return it->second->User().Nick;
        if (auto it = FByNick.find(NickKey(user.Nick)); it != FByNick.end() && it->second == &session)
            FByNick.erase(it);
        user.Nick = std::move(nick);
        user.Avatar = std::move(avatar);
        FByNick.emplace(std::move(key), &session);
        FRosterStale = true;
    }
    // Clients update their rosters from this frame; the next full list carries it too.
    Broadcast(ShareFrame(BuildFrame(4, 13, {user.Id, user.Nick, user.Avatar})));
    return std::nullopt;
}

void TChatServer::ChangeStatus(TSession& session, TUserStatus status)
{
    TSessionUser& user = session.User();
    {
        std::lock_guard lock(FLock);
        user.Status = status;
        FRosterStale = true;
    }
    // Re-encoded from the decoded state, so only a known letter goes out.
    Broadcast(ShareFrame(BuildFrame(4, 14, {user.Id, StatusToLetter(status)})));
}

bool TChatServer::SendTo(std::string_view id, TSharedFrame frame)
{
    std::shared_ptr<TSession> target;
    {
        std::lock_guard lock(FLock);
        auto it = FById.find(std::string(id));
        if (it == FById.end())
            return false;
        target = it->second->shared_from_this();
    }
    target->Loop().Run([target, frame = std::move(frame)] { target->Send(frame); });
    return true;
}

void TChatServer::Broadcast(const TSharedFrame& frame)
{
    for (auto& loop : FLoops) {
        TEventLoop* target = loop.get();
        target->Run([target, frame] { target->FanOut(frame); });
    }
}

void TChatServer::Detach(std::shared_ptr<TSession> session)
{
    TEventLoop& loop = session->Loop();
    asio::post(loop.Io(), [this, session = std::move(session)] { Leave(session); });
}

TSharedFrame TChatServer::CurrentRosterLocked()
{
    //  4 | 9 | nick GS id GS avatar GS letter RS ... | US
    // A join only appends, so a crowd joining costs one copy of the list per join, not a rebuild.
    if (FRosterStale) {
        FRosterText.assign({4, 9});
        FRosterCovered = 0;
        FRosterStale = false;
        FRoster.reset();
    }
    for (; FRosterCovered < FMembers.size(); ++FRosterCovered) {
        const TSessionUser& user = FMembers[FRosterCovered]->User();
        if (FRosterCovered > 0)
            FRosterText.push_back(RS);
        FRosterText.append(user.Nick).append(1, GS).append(user.Id).append(1, GS).append(user.Avatar);
        FRosterText.append(1, GS).append(StatusToLetter(user.Status));
        FRoster.reset();
    }
    if (FRoster)
        return FRoster;
    std::string frame;
    frame.reserve(FRosterText.size() + 1);
    frame.append(FRosterText).push_back(US);
    FRoster = ShareFrame(std::move(frame));
    ++FRosterVersion;
    return FRoster;
}

std::chrono::milliseconds TChatServer::RosterInterval()
{
    // A full list to every client costs members x list size; in a big crowd that, not the count
    // of broadcasts, is what must stay bounded.
    std::size_t perBroadcast = 0;
    {
        std::lock_guard lock(FLock);
        perBroadcast = (FRoster ? FRoster->size() : 0) * FMembers.size();
    }
    const std::size_t budget = std::max<std::size_t>(FOptions.RosterBytesPerSecond, 1);
    return std::max(FOptions.RosterInterval, std::chrono::milliseconds(perBroadcast * 1000 / budget));
}

void TChatServer::RosterChanged()
{
    FLoops.front()->Run([this] { ThrottleRoster(); });
}

void TChatServer::ThrottleRoster()
{
    if (FShuttingDown || FRosterTimerArmed)
        return;
    const auto now = std::chrono::steady_clock::now();
    const auto due = FLastRosterBroadcast + RosterInterval();
    if (now >= due)
        return BroadcastRoster();
    FRosterTimerArmed = true;
    FRosterTimer.expires_at(due);
    FRosterTimer.async_wait([this](const asio::error_code& error) {
        FRosterTimerArmed = false;
        if (!error && !FShuttingDown)
            BroadcastRoster();
    });
}

void TChatServer::BroadcastRoster()
{
    FLastRosterBroadcast = std::chrono::steady_clock::now();
    TSharedFrame roster;
    std::uint64_t version = 0;
    {
        std::lock_guard lock(FLock);
        if (FMembers.empty())
            return;
        roster = CurrentRosterLocked();
        version = FRosterVersion;
    }
    for (auto& loop : FLoops) {
        TEventLoop* target = loop.get();
        target->Run([target, roster, version] { target->FanOutRoster(roster, version); });
    }
}
