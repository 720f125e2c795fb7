#include "TChatServer.h"

#include "Codec.h"
#include "TSession.h"

#include <asio/post.hpp>

#include <algorithm>

namespace {
constexpr auto AcceptRetryDelay = std::chrono::milliseconds(100);

asio::ip::tcp::endpoint ListenEndpoint(const TServerOptions& options)
{
    return {asio::ip::make_address(options.Address), options.Port};
}
} // namespace

TChatServer::TChatServer(asio::io_context& io, TServerOptions options)
    : FIo(io), FOptions(std::move(options)), FAcceptor(io), FAcceptRetry(io), FRosterTimer(io),
      FFlushTimer(io)
{
    const asio::ip::tcp::endpoint endpoint = ListenEndpoint(FOptions);
    FAcceptor.open(endpoint.protocol());
    FAcceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true));
    FAcceptor.bind(endpoint);
    FAcceptor.listen(asio::socket_base::max_listen_connections);
    Accept();
}

TChatServer::~TChatServer() = default;

asio::ip::tcp::endpoint TChatServer::LocalEndpoint() const
{
    return FAcceptor.local_endpoint();
}

void TChatServer::Accept()
{
    FAcceptor.async_accept([this](const asio::error_code& error, asio::ip::tcp::socket socket) {
        OnAccepted(error, std::move(socket));
    });
}

void TChatServer::OnAccepted(const asio::error_code& error, asio::ip::tcp::socket socket)
{
    if (FShuttingDown || error == asio::error::operation_aborted)
        return;
    if (error) {
        // Out of descriptors or the like: try again shortly instead of spinning.
        FAcceptRetry.expires_after(AcceptRetryDelay);
        FAcceptRetry.async_wait([this](const asio::error_code& waitError) {
            if (!waitError && !FShuttingDown)
                Accept();
        });
        return;
    }
    auto session = std::make_shared<TSession>(*this, std::move(socket));
    FSessions.insert(session);
    session->Start();
    Accept();
}

void TChatServer::Shutdown()
{
    if (FShuttingDown)
        return;
    FShuttingDown = true;
    asio::error_code ignored;
    FAcceptor.close(ignored);
    FAcceptRetry.cancel();
    FRosterTimer.cancel();
    const std::vector<std::shared_ptr<TSession>> sessions(FSessions.begin(), FSessions.end());
    for (const auto& session : sessions)
        session->CloseWithError(ServerText::ShuttingDown);
}

void TChatServer::Join(TSession& session)
{
    TSessionUser& user = session.User();
    user.Id = std::to_string(FNextId++);
    FById.emplace(user.Id, &session);
    FByNick.emplace(user.Nick, &session);
    FMembers.push_back(&session);
    session.SetLoggedIn();
    session.BeginIdleClock();

    session.Send(ShareFrame(BuildWelcome()));
    session.Send(ShareFrame(BuildChannelList()));
    FRosterStale = true;
    const TSharedFrame roster = CurrentRoster();
    session.SendRoster(roster, FRosterVersion);
    const std::string& phrase = user.EnterPhrase;
    BroadcastServerLine(phrase.empty() ? user.Nick + std::string(ServerText::Entered)
                                       : user.Nick + ": " + phrase);
    RosterChanged();
}

void TChatServer::Leave(const std::shared_ptr<TSession>& session)
{
    if (FSessions.erase(session) == 0 || !session->LoggedIn())
        return;
    const TSessionUser& user = session->User();
    FById.erase(user.Id);
    if (auto it = FByNick.find(user.Nick); it != FByNick.end() && it->second == session.get())
        FByNick.erase(it);
    FMembers.erase(std::find(FMembers.begin(), FMembers.end(), session.get()));
    if (FShuttingDown)
        return;
    const std::string& phrase = user.ExitPhrase;
    BroadcastServerLine(phrase.empty() ? user.Nick + std::string(ServerText::Left)
                                       : user.Nick + ": " + phrase);
    FRosterStale = true;
    RosterChanged();
}

TSession* TChatServer::FindById(std::string_view id) const
{
    auto it = FById.find(std::string(id));
    return it == FById.end() ? nullptr : it->second;
}

bool TChatServer::NickTaken(std::string_view nick, const TSession& except) const
{
    auto it = FByNick.find(std::string(nick));
    return it != FByNick.end() && it->second != &except;
}

void TChatServer::Rename(TSession& session, std::string nick)
{
    std::string& current = session.User().Nick;
    if (auto it = FByNick.find(current); it != FByNick.end() && it->second == &session)
        FByNick.erase(it);
    current = std::move(nick);
    FByNick.emplace(current, &session);
    FRosterStale = true;
}

void TChatServer::Broadcast(const TSharedFrame& frame)
{
    // A receiver dropped here only posts its leave, so the list stays as it is during the loop.
    for (TSession* member : FMembers)
        member->Send(frame);
}

void TChatServer::BroadcastServerLine(std::string_view text)
{
    Broadcast(ShareFrame(BuildServerLine(text)));
}

void TChatServer::ScheduleFlush(std::shared_ptr<TSession> session)
{
    FDirty.push_back(std::move(session));
    if (FFlushPosted)
        return;
    FFlushPosted = true;
    // Everything handled before the flush runs goes out in one gathered write per client. Under
    // load a round of writes waits twice as long as the last one took, so that at most a third of the time
    // goes to writing and each write carries more: a write costs far more than the bytes in it.
    const auto earliest = FLastFlushEnd + 2 * FLastFlushCost;
    if (std::chrono::steady_clock::now() >= earliest)
        return PostFlush();
    FFlushTimer.expires_at(earliest);
    FFlushTimer.async_wait([this](const asio::error_code& error) {
        if (!error)
            FlushAll();
    });
}

void TChatServer::PostFlush()
{
    asio::post(FIo, [this] { FlushAll(); });
}

void TChatServer::FlushAll()
{
    FFlushPosted = false;
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::shared_ptr<TSession>> dirty;
    dirty.swap(FDirty);
    for (const auto& session : dirty)
        session->Flush();
    FLastFlushEnd = std::chrono::steady_clock::now();
    FLastFlushCost = FLastFlushEnd - start;
}

void TChatServer::Detach(std::shared_ptr<TSession> session)
{
    asio::post(FIo, [this, session = std::move(session)] { Leave(session); });
}

const TSharedFrame& TChatServer::CurrentRoster()
{
    if (!FRosterStale && FRoster)
        return FRoster;
    //  4 | 9 | nick GS id GS avatar GS letter RS ... | US
    std::string frame{4, 9};
    frame.reserve(2 + FMembers.size() * 32);
    for (std::size_t i = 0; i < FMembers.size(); ++i) {
        const TSessionUser& user = FMembers[i]->User();
        if (i > 0)
            frame.push_back(RS);
        frame.append(user.Nick).append(1, GS).append(user.Id).append(1, GS).append(user.Avatar).append(1, GS);
        frame.append(StatusToLetter(user.Status));
    }
    frame.push_back(US);
    FRoster = ShareFrame(std::move(frame));
    ++FRosterVersion;
    FRosterStale = false;
    return FRoster;
}

std::chrono::milliseconds TChatServer::RosterInterval() const
{
    // A full list to every client costs members x list size; in a big crowd that, not the count
    // of broadcasts, is what must stay bounded.
    const std::size_t listBytes = FRoster ? FRoster->size() : 0;
    const std::size_t perBroadcast = listBytes * FMembers.size();
    const auto byBytes = std::chrono::milliseconds(perBroadcast * 1000 /
                                                   std::max<std::size_t>(FOptions.RosterBytesPerSecond, 1));
    return std::max(FOptions.RosterInterval, byBytes);
}

void TChatServer::RosterChanged()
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
    if (FMembers.empty())
        return;
    const TSharedFrame roster = CurrentRoster();
    const std::uint64_t version = FRosterVersion;
    for (TSession* member : FMembers)
        if (member->RosterVersion() != version)
            member->SendRoster(roster, version);
}
