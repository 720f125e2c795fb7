/*
 * Runs one chat channel across several event loops: it takes connections, admits or refuses them,
 * logs users in and out, and fans frames out to the sessions. A connection goes from a listener
 * through admission to a session started on its own loop; login enters it in the nick, Id and
 * member tables, and leaving takes it out again. Those tables are shared under FLock, while
 * sending is handed to the loop that owns the session. User lists are built under the lock, paced
 * by timers on the first loop, and passed on with a version number. With a cluster link, nicks are
 * also claimed through it, and users of other nodes are kept in FRemote.
 */
#include "TChatServer.h"

#include "Codec.h"
#include "Frames.h"
#include "NickRules.h"
#include "TEventLoop.h"
#include "TSession.h"
#include "TTlsContext.h"

#include <asio/post.hpp>

#include <algorithm>
#include <charconv>
#include <sys/resource.h>
#include <unistd.h>

namespace {
// Rest after an accept error that trying again at once would most likely repeat.
constexpr auto kAcceptRetryDelay = std::chrono::milliseconds(100);
// Descriptors kept back from clients: listeners, the loops' own, log files, a reload's reads.
constexpr std::size_t kReservedDescriptors = 64;
// Refused connections still being told why, beyond the ceiling; past these they are closed unheard.
constexpr std::size_t kRefusalSlack = 32;
// Connections taken at one readiness of a listener.
constexpr int kAcceptsPerTurn = 64;

// Turns the process's soft descriptor limit into a number of connections. A limit of 1024 gives
// 1024 - 64 - 32 = 928; a limit of 100 is too small for the reserve and gives half, 50. With no
// limit, or when it cannot be read, the answer is 1048576.
std::size_t DescriptorCeiling()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::size_t{1} << 20;
    const auto soft = static_cast<std::size_t>(limit.rlim_cur);
    // The test against 128 also keeps the unsigned subtraction, which takes 96 away, from wrapping
    // below zero.
    return soft > 2 * kReservedDescriptors ? soft - kReservedDescriptors - kRefusalSlack : soft / 2;
}

// An IPv4 peer reaching an IPv6 socket shows up as a mapped IPv6 address. Turning it back gives
// one client one key in FAddresses whichever way it came in, and lets the loopback test in Admit
// recognise it.
asio::ip::address Unmapped(const asio::ip::address& address)
{
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
    return address;
}

// The whole text must be a decimal number that fits: "12" gives 12, while "", "12x" and an
// overflowing number give 0. Ids handed out by Join start at 1, so 0 is none of them.
std::uint64_t IdNumber(std::string_view id)
{
    std::uint64_t number = 0;
    auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), number);
    return error == std::errc() && end == id.data() + id.size() ? number : 0;
}

// The fallback is joined straight onto the nick, so any space between them has to be part of the
// fallback; a phrase of the user's own gets ": " in front.
std::string Announcement(const TSessionUser& user, const std::string& phrase, std::string_view fallback)
{
    return phrase.empty() ? user.Nick + std::string(fallback) : user.Nick + ": " + phrase;
}
} // namespace

// The order matters: the loops must exist before Listen, which picks one of them at once, and the
// listeners must be bound before the node name is made from their endpoint. The options have been
// moved into FOptions by then, so everything reads them from there.
TChatServer::TChatServer(asio::io_context& io, TServerOptions options)
    : FIo(io), FOptions(std::move(options)), FPressure(FOptions), FPlain(io), FTlsListener(io),
      FRosterTimer(io), FJoinRosterTimer(io)
{
    const std::size_t fromDescriptors = DescriptorCeiling();
    // Zero means no configured limit. Otherwise the smaller one wins: 5000 configured with 928
    // from the descriptors gives 928.
    FCeiling =
        FOptions.MaxConnections == 0 ? fromDescriptors : std::min(FOptions.MaxConnections, fromDescriptors);
    // There is at least this one loop whatever Threads says, so taking FNextLoop modulo the number
    // of loops never divides by zero. Threads = 4 adds three more below; 0 or 1 adds none.
    FLoops.push_back(std::make_unique<TEventLoop>(io, FPressure));
    for (int i = 1; i < FOptions.Threads; ++i)
        FLoops.push_back(std::make_unique<TEventLoop>(FPressure));
    // Made before the TLS listener opens, because each connection taken there asks FTls for its
    // current context.
    if (!FOptions.TlsCertFile.empty())
        FTls = std::make_unique<TTlsContext>(FOptions.TlsCertFile, FOptions.TlsKeyFile);
    if (FOptions.ListenPlain)
        Listen(FPlain, FOptions.Address, FOptions.Port);
    if (FTls) {
        FTlsListener.Tls = true;
        Listen(FTlsListener, FOptions.TlsAddress, FOptions.TlsPort);
    }
    if (FOptions.Cluster.empty())
        return;
    // The node name is also how the cluster callbacks tell this node's own users from remote ones,
    // so it has to be settled before the link is made.
    if (FOptions.Node.empty()) {
        char host[256] = {};
        // One byte short of the buffer, which starts zeroed: a host name that is cut off still
        // ends in a zero.
        gethostname(host, sizeof(host) - 1);
        // With the address: nodes on one machine share its name and may share the port too.
        const auto endpoint = FOptions.ListenPlain ? LocalEndpoint() : TlsEndpoint();
        FOptions.Node =
            std::string(host) + ":" + endpoint.address().to_string() + ":" + std::to_string(endpoint.port());
    }
    FCluster =
        std::make_unique<TClusterLink>(FIo, *this, FOptions.Cluster, FOptions.Node, FOptions.ClusterPassword);
    FCluster->Start();
}

// Uses the throwing overloads, so a bad address or a taken port leaves the constructor as an
// exception. The reuse option must be set before bind to have any effect on it.
void TChatServer::Listen(TListener& listener, const std::string& address, std::uint16_t port)
{
    const asio::ip::tcp::endpoint endpoint(asio::ip::make_address(address), port);
    listener.Acceptor.open(endpoint.protocol());
    listener.Acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true));
    listener.Acceptor.bind(endpoint);
    listener.Acceptor.listen(asio::socket_base::max_listen_connections);
    // For taking the rest of a burst without waiting again; the waits themselves are the reactor's.
    listener.Acceptor.non_blocking(true);
    Accept(listener);
}

asio::ip::tcp::endpoint TChatServer::TlsEndpoint() const
{
    return FTlsListener.Acceptor.local_endpoint();
}

// A connection is given its context when it is taken, so a reload is picked up by connections
// taken after it.
std::string TChatServer::ReloadTls()
{
    return FTls ? FTls->Reload() : std::string("no TLS port is listened on");
}

// In a cluster this only stores the callback; a second call replaces the first.
void TChatServer::WhenReady(std::function<void()> ready)
{
    if (!FCluster)
        return ready();
    FCluster->OnReady = std::move(ready);
}

// A server without a cluster has no name to lose: the callback is dropped and never runs.
void TChatServer::WhenNameTaken(std::function<void()> failed)
{
    if (FCluster)
        FCluster->OnNameTaken = std::move(failed);
}

// All loops are told to finish before the first is joined, so they wind down side by side instead
// of one after another. Joining here, ahead of the members' destruction, matters because work on
// the loops captures this server.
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

// Keeps one accept pending per listener and deals sockets to the loops in turn: with three loops
// 0, 1, 2, 0 and so on. The socket belongs to the chosen loop, but the handler runs on the
// listener's own context, the first loop, so FNextLoop needs no lock.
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
    // Returning without another Accept is what ends the chain; a socket that came in during
    // shutdown closes as it goes out of scope.
    if (FShuttingDown || error == asio::error::operation_aborted)
        return;
    asio::error_code acceptError = error;
    TEventLoop* target = &loop;
    // A loop busy writing comes back to the acceptor once per turn: a burst of connections is
    // taken now, up to a bound, rather than one per turn.
    for (int taken = 1; !acceptError; ++taken) {
        // The first pass takes the socket the wait delivered, later ones those fetched below: at
        // most 64 in all, then Accept gives the loop's other work a turn.
        TakeConnection(listener, std::move(socket), *target);
        if (taken == kAcceptsPerTurn)
            return Accept(listener);
        // Only looks at whose turn it is. FNextLoop moves on after a successful accept, so the
        // attempt that finds nothing waiting does not cost a loop its turn.
        target = FLoops[FNextLoop % FLoops.size()].get();
        socket = listener.Acceptor.accept(target->Io(), acceptError);
        if (!acceptError)
            ++FNextLoop;
    }
    // Nothing more waiting, or a peer gone before it was taken.
    if (acceptError == asio::error::would_block || acceptError == asio::error::try_again ||
        acceptError == asio::error::connection_aborted)
        return Accept(listener);
    // Out of descriptors or the like: try again shortly instead of spinning.
    listener.Retry.expires_after(kAcceptRetryDelay);
    listener.Retry.async_wait([this, &listener](const asio::error_code& waitError) {
        // Shutdown cancels this timer, but a wait that had already expired still arrives without
        // an error, hence the second test.
        if (!waitError && !FShuttingDown)
            Accept(listener);
    });
}

// Looks up the peer, makes the session, and decides under FLock whether it may stay. A refused
// session is kept in FSessions and counted as an open socket too, because it must live long enough
// to say why.
void TChatServer::TakeConnection(TListener& listener, asio::ip::tcp::socket socket, TEventLoop& loop)
{
    asio::error_code endpointError;
    const asio::ip::tcp::endpoint peer = socket.remote_endpoint(endpointError);
    // The peer may have gone between accept and here; without its address there is nothing to
    // count, and the socket closes on return.
    if (endpointError)
        return;
    auto session =
        std::make_shared<TSession>(*this, loop, std::move(socket), listener.Tls ? FTls->Current() : nullptr);
    std::string refusal;
    {
        std::lock_guard lock(FLock);
        // Even the refusals would eat the reserve: closed unheard.
        if (FOpenSockets.load(std::memory_order_relaxed) >= FCeiling + kRefusalSlack)
            return;
        // With a ceiling of 928, the connections that find 928 to 959 sockets open are refused
        // with a text, and one that finds 960 is closed by the test above.
        refusal = Admit(Unmapped(peer.address()), *session);
        FSessions.insert(session);
        FOpenSockets.fetch_add(1, std::memory_order_relaxed);
    }
    // Started outside the lock: FLock is not recursive, and a session calls back into methods that
    // take it.
    loop.Run([session, refusal = std::move(refusal)]() mutable { session->Start(std::move(refusal)); });
}

// An empty result means admitted. Only a connection that passes every test takes a token and a
// place, and only then is the address noted on the session; Leave relies on that note to give back
// just the places that were taken.
std::string TChatServer::Admit(const asio::ip::address& address, TSession& session)
{
    if (FOpenSockets.load(std::memory_order_relaxed) >= FCeiling)
        return std::string(ServerText::kServerFull);
    if (address.is_loopback() && !FOptions.LimitLoopback)
        return {};
    const auto now = std::chrono::steady_clock::now();
    // Must come before the entry is looked up. A freshly added one has no connections and an
    // ancient time, so a sweep after it would erase it and leave the reference below dangling.
    if (FAddresses.size() >= FSweepAt)
        SweepAddresses(now);
    std::string key = address.to_string();
    auto [it, added] = FAddresses.try_emplace(key);
    TAddressLoad& load = it->second;
    // A token bucket holding one second's worth of connections. At a rate of 5, an address left
    // with 0.2 tokens has 0.7 after a tenth of a second and is refused; another tenth later it has
    // 1.2, is admitted and keeps 0.2.
    if (FOptions.ConnectRate > 0) {
        if (added)
            load.Tokens = FOptions.ConnectRate;
        else
            load.Tokens = std::min(FOptions.ConnectRate,
                                   load.Tokens + std::chrono::duration<double>(now - load.At).count() *
                                                     FOptions.ConnectRate);
        // Moves together with Tokens, also on a refusal; otherwise the same stretch of time would
        // be credited twice.
        load.At = now;
        if (load.Tokens < 1)
            return std::string(ServerText::kConnectingTooFast);
    }
    // Zero means no limit per address. A refusal here costs no token, since they are taken below.
    if (FOptions.MaxPerAddress > 0 && load.Connections >= FOptions.MaxPerAddress)
        return WithNumber(ServerText::kTooManyFromAddress, FOptions.MaxPerAddress);
    // With no rate set, Tokens simply runs below zero: neither Admit nor the sweep looks at it
    // then.
    load.Tokens -= 1;
    ++load.Connections;
    session.SetCountedAddress(std::move(key));
    return {};
}

void TChatServer::SweepAddresses(std::chrono::steady_clock::time_point now)
{
    // An address with nothing open and a full bucket holds nothing worth remembering.
    const double rate = FOptions.ConnectRate;
    // Tokens are topped up only on a new connection, so the refill since then is worked out here.
    // At a rate of 5, 1 token and one idle second make 6, which is full: a new entry would start
    // with the same 5, so forgetting this one changes nothing.
    std::erase_if(FAddresses, [&](const auto& entry) {
        const TAddressLoad& load = entry.second;
        return load.Connections == 0 &&
               (rate <= 0 ||
                load.Tokens + std::chrono::duration<double>(now - load.At).count() * rate >= rate);
    });
    // Waiting until the table has doubled keeps full scans rare: with 3000 entries left, the next
    // sweep comes at 6000, and never below 1024.
    FSweepAt = std::max<std::size_t>(1024, 2 * FAddresses.size());
}

void TChatServer::Shutdown()
{
    // The exchange lets one call through; a later one finds the flag set and returns.
    if (FShuttingDown.exchange(true))
        return;
    asio::error_code ignored;
    for (TListener* listener : {&FPlain, &FTlsListener}) {
        // Closing an acceptor completes its pending accept with operation_aborted, which
        // OnAccepted takes as the end.
        listener->Acceptor.close(ignored);
        listener->Retry.cancel();
    }
    FRosterTimer.cancel();
    FJoinRosterTimer.cancel();
    std::vector<std::shared_ptr<TSession>> sessions;
    {
        std::lock_guard lock(FLock);
        // A copy that owns the sessions: closing them leads to Leave, which takes FLock and erases
        // from FSessions, so neither the lock nor an iterator may be held meanwhile.
        sessions.assign(FSessions.begin(), FSessions.end());
    }
    for (const auto& session : sessions)
        session->Loop().Run([session] { session->CloseWithError(ServerText::kShuttingDown); });
    for (auto& loop : FLoops)
        loop->Finish(false);
    // Takes this node's users out of the shared roster at once; the first loop runs until then.
    if (FCluster)
        FCluster->Stop([] {});
}

// Alone, the answer is final on return. In a cluster, an empty result only says that no one on
// this node has the nick; the real answer comes later in FinishClusterJoin.
TChatServer::TNickClash TChatServer::Join(TSession& session)
{
    if (FCluster)
        return JoinCluster(session);
    TSessionUser& user = session.User();
    std::uint64_t firstRoster = 0;
    {
        std::lock_guard lock(FLock);
        // Test and claim in one step: of two logins with the same key, the one whose emplace adds
        // the entry wins. The holder's nick is read under the lock because changes to it are made
        // under the lock.
        auto [it, added] = FByNick.emplace(NickKey(user.Nick), &session);
        if (!added)
            return it->second->User().Nick;
        user.Id = std::to_string(FNextId++);
        FById.emplace(user.Id, &session);
        FMembers.push_back(&session);
        // Lists up to the current version were built without this user. If the last is version 7,
        // the session waits for 8, which the next build makes because there is a new member to
        // append.
        firstRoster = FRosterVersion + 1;
    }
    AfterJoin(session, firstRoster);
    return std::nullopt;
}

// Completes a login once the user is in the tables. The session joins its loop before the entry
// line is broadcast, so the newcomer sees its own entry too, held back until its user list has
// gone out.
void TChatServer::AfterJoin(TSession& session, std::uint64_t firstRoster)
{
    const TSessionUser& user = session.User();
    session.SetLoggedIn();
    session.BeginIdleClock();
    session.Loop().Add(&session);
    session.Send(ShareFrame(BuildWelcome()));
    session.Send(ShareFrame(BuildChannelList()));
    // The list comes next, whenever it is built; what arrives meanwhile waits behind it.
    session.ReserveRoster(firstRoster);
    session.Loop().AwaitRoster(session);
    Broadcast(ShareFrame(BuildServerLine(Announcement(user, user.EnterPhrase, ServerText::kEntered))));
    RosterChanged();
    // Newcomers' lists have a timer of their own, so a login need not wait out the longer interval
    // between lists to everybody.
    FLoops.front()->Run([this] { ThrottleJoinRoster(); });
}

// Takes no lock itself. The user's fields are written on the session's loop under FLock, so call
// this either on that loop or with the lock held.
TClusterUser TChatServer::ClusterUser(const TSessionUser& user) const
{
    return {IdNumber(user.Id), user.Id, user.Nick, user.Avatar, user.Status, FOptions.Node};
}

TChatServer::TNickClash TChatServer::JoinCluster(TSession& session)
{
    TSessionUser& user = session.User();
    std::string key = NickKey(user.Nick);
    {
        // Held here while Redis is asked, so a second login on this node loses without a round trip.
        std::lock_guard lock(FLock);
        auto [it, added] = FByNick.emplace(key, &session);
        if (!added)
            return it->second->User().Nick;
    }
    // Paused before the question goes out, so that the client cannot change its nick meanwhile:
    // FinishClusterJoin works out the same key again from it.
    session.PauseUntilAnswered();
    FCluster->Claim(ClusterUser(user), std::move(key),
                    [this, self = session.shared_from_this()](TClusterLink::TClaim claim) {
                        self->Loop().Run(
                            [this, self, claim = std::move(claim)] { FinishClusterJoin(self, claim); });
                    });
    return std::nullopt;
}

// Second half of a cluster login, on the session's loop. The claim's Value depends on the result:
// the new Id when claimed, the nick already in use on a clash.
void TChatServer::FinishClusterJoin(const std::shared_ptr<TSession>& self, const TClusterLink::TClaim& claim)
{
    TSession& session = *self;
    TSessionUser& user = session.User();
    const std::string key = NickKey(user.Nick);
    // A claim that was won is still given up if the client has gone or the server is stopping. The
    // local hold on the nick goes in each of these cases, and the cluster is told only if it had
    // granted one.
    if (claim.Result != TClusterLink::TClaim::Claimed || !session.Open() || FShuttingDown) {
        {
            std::lock_guard lock(FLock);
            if (auto it = FByNick.find(key); it != FByNick.end() && it->second == &session)
                FByNick.erase(it);
        }
        if (claim.Result == TClusterLink::TClaim::Claimed)
            FCluster->Left(claim.Value, key);
        if (!session.Open())
            return;
        if (claim.Result == TClusterLink::TClaim::Clash)
            return session.CloseWithError(NickClashText(user.Nick, claim.Value));
        return session.CloseWithError(FShuttingDown ? ServerText::kShuttingDown : ServerText::kClusterDown);
    }
    std::uint64_t firstRoster = 0;
    {
        std::lock_guard lock(FLock);
        user.Id = claim.Value;
        FById.emplace(user.Id, &session);
        FMembers.push_back(&session);
        // Other nodes' users may have to be placed around this one by Id, so a cluster list is
        // rebuilt instead of appended to.
        FRosterStale = true;
        firstRoster = FRosterVersion + 1;
    }
    AfterJoin(session, firstRoster);
    // Last, so that the client's next lines are read by a session that is already logged in.
    session.ResumeAnswered();
}

// Takes a session out of everything at once. The FSessions entry is the owner behind the raw
// pointers in the other tables, so all of them are cleared under the same lock.
void TChatServer::Leave(const std::shared_ptr<TSession>& session)
{
    const TSessionUser& user = session->User();
    {
        std::lock_guard lock(FLock);
        // Detach may be called more than once for a session; only the first call finds it here.
        if (FSessions.erase(session) == 0)
            return;
        if (!session->CountedAddress().empty())
            if (auto it = FAddresses.find(session->CountedAddress()); it != FAddresses.end())
                --it->second.Connections;
        // A connection refused or closed before login has only its place per address to give back.
        if (!session->LoggedIn())
            return;
        FById.erase(user.Id);
        if (auto it = FByNick.find(NickKey(user.Nick)); it != FByNick.end() && it->second == session.get())
            FByNick.erase(it);
        FMembers.erase(std::find(FMembers.begin(), FMembers.end(), session.get()));
        // Appending cannot take an entry out of the middle of the list text, so it has to be built
        // anew.
        FRosterStale = true;
    }
    // Before the broadcast, so that the leaving line is not fanned out to the session that left.
    session->Loop().Remove(session.get());
    if (FShuttingDown)
        return;
    Broadcast(ShareFrame(BuildServerLine(Announcement(user, user.ExitPhrase, ServerText::kLeft))));
    if (FCluster)
        FCluster->Left(user.Id, NickKey(user.Nick));
    RosterChanged();
}

TChatServer::TNickClash TChatServer::ChangeUserInfo(TSession& session, std::string nick, std::string avatar)
{
    if (FCluster)
        return ChangeClusterUserInfo(session, std::move(nick), std::move(avatar));
    TSessionUser& user = session.User();
    {
        std::lock_guard lock(FLock);
        std::string key = NickKey(nick);
        // Another case or spacing of one's own nick is a change like any other.
        if (auto it = FByNick.find(key); it != FByNick.end() && it->second != &session)
            return it->second->User().Nick;
        // The old key goes before the new one is added. When both are the same, the reverse order
        // would add nothing and then erase the only entry.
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

// While the cluster is asked, this node holds both the old and the new key, so no one else here
// can take either. A win drops the old one, a refusal the new one, and until then the user keeps
// the old nick.
TChatServer::TNickClash TChatServer::ChangeClusterUserInfo(TSession& session, std::string nick,
                                                           std::string avatar)
{
    TSessionUser& user = session.User();
    std::string key = NickKey(nick);
    std::string oldKey = NickKey(user.Nick);
    {
        std::lock_guard lock(FLock);
        if (auto it = FByNick.find(key); it != FByNick.end() && it->second != &session)
            return it->second->User().Nick;
        // If only case or spacing changed, the key is already this session's and the assignment
        // changes nothing.
        FByNick[key] = &session;
    }
    TClusterUser wanted = ClusterUser(user);
    wanted.Nick = nick;
    wanted.Avatar = avatar;
    TSharedFrame frame = ShareFrame(BuildFrame(4, 13, {user.Id, nick, avatar}));
    session.PauseUntilAnswered();
    auto done = [this, self = session.shared_from_this(), nick = std::move(nick), avatar = std::move(avatar),
                 key, oldKey, frame](TClusterLink::TClaim claim) mutable {
        TSession& session = *self;
        const bool won = claim.Result == TClusterLink::TClaim::Claimed;
        // Whatever the answer, once this returns the session reads on.
        struct TResume
        {
            // Its destructor covers every way out of the callback; it runs after the inner block
            // has released FLock.
            TSession& Session;
            ~TResume() { Session.ResumeAnswered(); }
        } resume{session};
        {
            std::lock_guard lock(FLock);
            const std::string& dropped = won && session.Open() ? oldKey : key;
            // With equal keys there is one entry for both names, and dropping it would leave the
            // user without any.
            if (key != oldKey)
                if (auto it = FByNick.find(dropped); it != FByNick.end() && it->second == &session)
                    FByNick.erase(it);
            if (won && session.Open()) {
                session.User().Nick = std::move(nick);
                session.User().Avatar = std::move(avatar);
                FRosterStale = true;
            }
        }
        if (!session.Open()) {
            // It left under its old nick while the new one was being claimed.
            if (won)
                FCluster->Left(session.User().Id, key);
            return;
        }
        // Only to this node's clients: the cluster was handed the same frame with the Rename call.
        if (won)
            return FanOutLocal(frame);
        // The nick is still whole here, as it is moved away only on a win.
        const std::string text = claim.Result == TClusterLink::TClaim::Clash
                                     ? NickClashText(nick, claim.Value)
                                     : std::string(ServerText::kClusterDown);
        session.Send(ShareFrame(BuildServerLine(text)));
    };
    // The callback above made its own copies of both keys, so they can be moved into the call now.
    FCluster->Rename(std::move(wanted), std::move(oldKey), std::move(key), frame,
                     [loop = &session.Loop(), done = std::move(done)](TClusterLink::TClaim claim) {
                         loop->Run([done, claim = std::move(claim)]() mutable { done(std::move(claim)); });
                     });
    return std::nullopt;
}

void TChatServer::ChangeStatus(TSession& session, TUserStatus status)
{
    TSessionUser& user = session.User();
    {
        // The list is built on the first loop while this runs on the session's, so the status is
        // written under the lock.
        std::lock_guard lock(FLock);
        user.Status = status;
        FRosterStale = true;
    }
    // Re-encoded from the decoded state, so only a known letter goes out.
    TSharedFrame frame = ShareFrame(BuildFrame(4, 14, {user.Id, StatusToLetter(status)}));
    if (!FCluster)
        return Broadcast(frame);
    // Not Broadcast, which would publish the frame as well: StatusChanged hands it to the cluster
    // together with the user's new state.
    FanOutLocal(frame);
    FCluster->StatusChanged(ClusterUser(user), frame);
}

// True means the frame was passed on, not that it has been written. An Id unknown here may still
// be a remote user's, and then the cluster link delivers it.
bool TChatServer::SendTo(std::string_view id, TSharedFrame frame)
{
    std::shared_ptr<TSession> target;
    {
        std::lock_guard lock(FLock);
        auto it = FById.find(std::string(id));
        if (it == FById.end()) {
            if (!FCluster || !FRemote.contains(IdNumber(id)))
                return false;
            FCluster->Deliver(std::string(id), std::move(frame));
            return true;
        }
        // Ownership is taken under the lock: FById holds raw pointers, and Leave may drop the
        // session as soon as the lock is free.
        target = it->second->shared_from_this();
    }
    target->Loop().Run([target, frame = std::move(frame)] { target->Send(frame); });
    return true;
}

void TChatServer::Broadcast(const TSharedFrame& frame)
{
    FanOutLocal(frame);
    if (FCluster)
        FCluster->Publish(frame);
}

void TChatServer::FanOutLocal(const TSharedFrame& frame)
{
    for (auto& loop : FLoops) {
        TEventLoop* target = loop.get();
        target->Run([target, frame] { target->FanOut(frame); });
    }
}

void TChatServer::Detach(std::shared_ptr<TSession> session)
{
    // Fetched first, because the pointer is moved into the handler in the same call, and the order
    // in which arguments are evaluated is not fixed.
    TEventLoop& loop = session->Loop();
    asio::post(loop.Io(), [this, session = std::move(session)] { Leave(session); });
}

// The caller holds FLock. Alone, FRosterText grows with each join: with two members covered and a
// third logged in, only the third is appended and a new frame made. With nothing new, the same
// frame and version come back.
TSharedFrame TChatServer::CurrentRosterLocked()
{
    //  4 | 9 | nick GS id GS avatar GS letter RS ... | US
    // A join only appends, so a crowd joining costs one copy of the list per list built, not a rebuild.
    if (FCluster) {
        BuildClusterRosterLocked();
        return FRoster;
    }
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
    // A copy, because earlier frames may still be waiting in queues while FRosterText goes on
    // growing.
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
        // Measured on the last list built, so it is an estimate. A list of 50,000 bytes to 1000
        // members is 50,000,000 bytes; with a budget of 10,000,000 a second that asks for 5000 ms,
        // which replaces a shorter configured interval.
        perBroadcast = (FRoster ? FRoster->size() : 0) * FMembers.size();
    }
    const std::size_t budget = std::max<std::size_t>(FOptions.RosterBytesPerSecond, 1);
    return std::max(FOptions.RosterInterval, std::chrono::milliseconds(perBroadcast * 1000 / budget));
}

void TChatServer::RosterChanged()
{
    FLoops.front()->Run([this] { ThrottleRoster(); });
}

// A change that finds the timer armed needs nothing more: the list is built when the timer fires
// and will include it.
void TChatServer::ThrottleRoster()
{
    if (FShuttingDown || FRosterTimerArmed)
        return;
    RunWhenDue(FRosterTimer, FRosterTimerArmed, FLastRosterBroadcast + RosterInterval(),
               &TChatServer::BroadcastRoster);
}

// At once when due, else once when the timer fires; stopping cancels it.
void TChatServer::RunWhenDue(asio::steady_timer& timer, bool& armed,
                             std::chrono::steady_clock::time_point due, void (TChatServer::*action)())
{
    if (std::chrono::steady_clock::now() >= due)
        return (this->*action)();
    armed = true;
    timer.expires_at(due);
    timer.async_wait([this, &armed, action](const asio::error_code& error) {
        // Cleared on cancellation too, and before the action runs, so that a change coming after
        // it can arm the timer again.
        armed = false;
        if (!error && !FShuttingDown)
            (this->*action)();
    });
}

void TChatServer::ThrottleJoinRoster()
{
    if (FShuttingDown || FJoinRosterTimerArmed)
        return;
    // Each list built for newcomers is a buffer of its own until they have read it: building one
    // per join would cost joins x list size in a crowd. Small lists still go out at once.
    std::size_t size = 0;
    {
        std::lock_guard lock(FLock);
        size = FRoster ? FRoster->size() : 0;
    }
    // The time this list takes at the permitted building rate: 50,000 bytes at 1,000,000 a second
    // make 50,000 microseconds. Before the first list the size is 0 and there is no wait.
    const auto gap = std::chrono::microseconds(size * 1000000 /
                                               std::max<std::size_t>(FOptions.RosterBuildBytesPerSecond, 1));
    RunWhenDue(FJoinRosterTimer, FJoinRosterTimerArmed, FLastJoinRoster + gap, &TChatServer::BuildJoinRoster);
}

void TChatServer::BuildJoinRoster()
{
    FLastJoinRoster = std::chrono::steady_clock::now();
    TSharedFrame roster;
    std::uint64_t version = 0;
    {
        std::lock_guard lock(FLock);
        roster = CurrentRosterLocked();
        // Read under the same lock as the list, so the number belongs to exactly these bytes;
        // sessions were told in AfterJoin from which version on a list includes them.
        version = FRosterVersion;
    }
    for (auto& loop : FLoops) {
        TEventLoop* target = loop.get();
        target->Run([target, roster, version] { target->FanOutJoinRoster(roster, version); });
    }
}

void TChatServer::BroadcastRoster()
{
    FLastRosterBroadcast = std::chrono::steady_clock::now();
    TSharedFrame roster;
    std::uint64_t version = 0;
    {
        std::lock_guard lock(FLock);
        // With nobody logged in there is no one to send to, and the stale flag stays set for the
        // next build.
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

// Rebuilds the whole list when something changed, under the caller's FLock. The entries only point
// into sessions and FRemote, which spares copying the strings but makes them valid only while that
// lock is held.
void TChatServer::BuildClusterRosterLocked()
{
    if (!FRosterStale && FRoster)
        return;
    // Local and remote users in one joining order: Ids are handed out by the cluster in that order.
    struct TEntry
    {
        std::uint64_t Order;
        const std::string* Nick;
        const std::string* Id;
        const std::string* Avatar;
        TUserStatus Status;
    };
    std::vector<TEntry> entries;
    entries.reserve(FMembers.size() + FRemote.size());
    for (TSession* member : FMembers) {
        const TSessionUser& user = member->User();
        entries.push_back({IdNumber(user.Id), &user.Nick, &user.Id, &user.Avatar, user.Status});
    }
    for (const auto& [order, user] : FRemote)
        entries.push_back({order, &user.Nick, &user.Id, &user.Avatar, user.Status});
    // FMembers is in the order in which logins finished here, which need not be Id order. Local 7
    // and 3 with remote 5 come out as 3, 5, 7.
    std::sort(entries.begin(), entries.end(),
              [](const TEntry& a, const TEntry& b) { return a.Order < b.Order; });
    std::string text{4, 9};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0)
            text.push_back(RS);
        text.append(*entries[i].Nick).append(1, GS).append(*entries[i].Id).append(1, GS);
        text.append(*entries[i].Avatar).append(1, GS).append(StatusToLetter(entries[i].Status));
    }
    text.push_back(US);
    FRoster = ShareFrame(std::move(text));
    ++FRosterVersion;
    FRosterStale = false;
}

void TChatServer::ClusterFrame(const TSharedFrame& frame)
{
    // Info and state changes of remote users are kept for the next full list.
    const std::string& bytes = *frame;
    if (bytes.size() > 3 && bytes[0] == 4 && (bytes[1] == 13 || bytes[1] == 14)) {
        // Drops the two leading bytes and the closing US, hence the size less 3. The fields count
        // from 1: the Id, then the nick and avatar, or the status letter.
        const std::string_view body(bytes.data() + 2, bytes.size() - 3);
        std::lock_guard lock(FLock);
        if (auto it = FRemote.find(IdNumber(FieldView(body, RS, 1))); it != FRemote.end()) {
            if (bytes[1] == 13) {
                it->second.Nick = GetField(body, RS, 2);
                it->second.Avatar = GetField(body, RS, 3);
            } else {
                it->second.Status = StatusFromLetters(FieldView(body, RS, 2));
            }
            // No new list is asked for: the frame itself tells clients of the change, even when
            // its Id is not in FRemote.
            FRosterStale = true;
        }
    }
    FanOutLocal(frame);
}

// A user who left while the frame was on its way is no longer in FById, and the frame is dropped
// without an answer.
void TChatServer::ClusterDeliver(const std::string& id, const TSharedFrame& frame)
{
    std::shared_ptr<TSession> target;
    {
        std::lock_guard lock(FLock);
        auto it = FById.find(id);
        if (it == FById.end())
            return;
        target = it->second->shared_from_this();
    }
    target->Loop().Run([target, frame] { target->Send(frame); });
}

void TChatServer::ClusterJoined(TClusterUser user)
{
    // This node's users are already in FMembers; keeping them in FRemote as well would list them
    // twice.
    if (user.Node == FOptions.Node)
        return;
    {
        std::lock_guard lock(FLock);
        // Keyed by Order, so hearing of the same user twice replaces the entry instead of adding
        // another.
        FRemote[user.Order] = std::move(user);
        FRosterStale = true;
    }
    RosterChanged();
}

void TChatServer::ClusterLeft(const std::string& id)
{
    {
        std::lock_guard lock(FLock);
        // An Id not in FRemote, such as one of this node's own users, changes nothing and causes
        // no new list.
        if (FRemote.erase(IdNumber(id)) == 0)
            return;
        FRosterStale = true;
    }
    RosterChanged();
}

void TChatServer::ClusterNodeGone(const std::string& node)
{
    std::vector<std::string> gone;
    {
        std::lock_guard lock(FLock);
        for (auto it = FRemote.begin(); it != FRemote.end();)
            if (it->second.Node == node) {
                // The nick is moved out before the erase destroys its entry; the leaving lines are
                // sent later, without the lock.
                gone.push_back(std::move(it->second.Nick));
                it = FRemote.erase(it);
            } else {
                ++it;
            }
        // Keeps a flag that was already set, even if this node had no users.
        FRosterStale = FRosterStale || !gone.empty();
    }
    if (gone.empty())
        return;
    // Its node can no longer say so: every node tells its own clients, so each sees it once.
    for (const std::string& nick : gone)
        FanOutLocal(ShareFrame(BuildServerLine(nick + std::string(ServerText::kLeft))));
    RosterChanged();
}

// Replaces all that is known of remote users. Those missing from the new set vanish with the next
// list, without a leaving line.
void TChatServer::ClusterRoster(std::vector<TClusterUser> users)
{
    {
        std::lock_guard lock(FLock);
        FRemote.clear();
        for (TClusterUser& user : users)
            if (user.Node != FOptions.Node)
                FRemote.emplace(user.Order, std::move(user));
        FRosterStale = true;
    }
    RosterChanged();
}

// Copies of the logged-in users, each with its nick key. A login still waiting for its claim is
// not yet in FMembers and is left out.
std::vector<std::pair<TClusterUser, std::string>> TChatServer::ClusterLocalUsers()
{
    std::vector<std::pair<TClusterUser, std::string>> users;
    std::lock_guard lock(FLock);
    for (TSession* member : FMembers)
        users.emplace_back(ClusterUser(member->User()), NickKey(member->User().Nick));
    return users;
}
