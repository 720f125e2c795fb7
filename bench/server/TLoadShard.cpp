/*
 * Runs a share of the clients on one event loop thread. The start methods post their work to that
 * loop, so client state and the plain counters are changed there, while figures the run reads
 * during sending are atomics. Deliveries come back through OnLine, which counts them per line,
 * tells the run when this shard is finished with one, and in the window modes triggers the next
 * send. Rate mode and keep-alives are paced by a timer instead.
 */
#include "TLoadShard.h"

#include "TDialect.h"
#include "TLoadRun.h"

#include <asio/post.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

// The work guard keeps run() from returning while the loop has nothing to do yet.
TLoadShard::TLoadShard(TLoadRun& run, int firstClient, int clientCount)
    : FRun(run), FWork(FIo.get_executor()), FLocalDeliveries(run.LineCapacity(), 0),
      FFirstClient(firstClient), FTicker(FIo)
{
    if (!run.Options().TlsCa.empty()) {
        FTls = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_client);
        // Throws when the authority file cannot be loaded; with verify_peer a server certificate
        // that does not check out fails the handshake.
        FTls->load_verify_file(run.Options().TlsCa);
        FTls->set_verify_mode(asio::ssl::verify_peer);
    }
    for (int i = 0; i < clientCount; ++i)
        FClients.push_back(std::make_unique<TLoadClient>(*this, firstClient + i));
    // Started last, so the loop does not run over members still being built.
    FThread = std::thread([this] { FIo.run(); });
}

TLoadShard::~TLoadShard()
{
    Stop();
}

// May be called repeatedly: the run stops its shards and the destructor calls this again. Handlers
// still queued are dropped, and the join waits for the one running, so it must not be called on
// the shard's own thread.
void TLoadShard::Stop()
{
    if (!FThread.joinable())
        return;
    FWork.reset();
    FIo.stop();
    FThread.join();
}

const TDialect& TLoadShard::Dialect() const
{
    return FRun.Dialect();
}

void TLoadShard::StartJoining()
{
    asio::post(FIo, [this] { ConnectMore(); });
}

void TLoadShard::ConnectMore()
{
    // 256 logins over 4 threads allow 64 at a time here. The lower bound matters when the division
    // gives 0, as with 2 over 4, because then no client would ever connect.
    const int limit = std::max(1, FRun.Options().ConnectConcurrency / FRun.Options().Threads);
    while (FConnecting < limit && FNextConnect < FClients.size()) {
        ++FConnecting;
        const int client = FFirstClient + static_cast<int>(FNextConnect);
        FClients[FNextConnect++]->Start(FRun.Server(client));
    }
}

// Frees the login's slot and fills it with the next client, which keeps the joining going without
// a timer.
void TLoadShard::OnJoined()
{
    --FConnecting;
    ++FRun.Joined;
    ConnectMore();
}

void TLoadShard::OnFailed(bool joined)
{
    // A joined client gave its slot back in OnJoined; counting down again would let too many
    // logins run at once.
    if (joined) {
        ++FRun.Closed;
        return;
    }
    --FConnecting;
    ++FRun.Failed;
    ConnectMore();
}

void TLoadShard::StartSending(int window, double rate)
{
    asio::post(FIo, [this, window, rate] {
        FWindowMode = window > 0;
        if (FWindowMode) {
            for (int i = 0; i < window; ++i)
                SendNext();
            return;
        }
        FRate = rate;
        FRateStart = std::chrono::steady_clock::now();
        Tick();
    });
}

void TLoadShard::SendNext()
{
    std::uint64_t lineId = 0;
    if (FClients.empty())
        return;
    // Senders take turns, so every client both sends and receives.
    TLoadClient& sender = *FClients[FNextSender++ % FClients.size()];
    if (FRun.IssueLine(lineId, sender.Index()))
        sender.SendLine(lineId);
}

void TLoadShard::StartClientWindows(int window)
{
    asio::post(FIo, [this, window] {
        // FWindowMode starts out true and OnLine tests it first, so it has to be cleared for
        // finished lines to reach LineDone.
        FWindowMode = false;
        FClientWindows = true;
        // Clients are the inner loop, so the first lines interleave: two clients with a window of
        // 2 send A, B, A, B.
        for (int i = 0; i < window; ++i)
            for (auto& client : FClients)
                SendFrom(client->Index());
    });
}

// Posted because LineDone may call from another shard's thread. The client must be one this shard
// holds, since its index is taken relative to FFirstClient without a check.
void TLoadShard::SendFrom(int client)
{
    asio::post(FIo, [this, client] {
        std::uint64_t lineId = 0;
        if (FRun.IssueLine(lineId, client))
            FClients[static_cast<std::size_t>(client - FFirstClient)]->SendLine(lineId);
    });
}

void TLoadShard::StartFlood()
{
    asio::post(FIo, [this] {
        for (auto& client : FClients)
            client->StartFlood();
    });
}

void TLoadShard::StopReading()
{
    asio::post(FIo, [this] {
        for (auto& client : FClients)
            client->StopReading();
    });
}

std::vector<int> TLoadShard::NativeHandles() const
{
    std::vector<int> handles;
    for (const auto& client : FClients)
        handles.push_back(client->NativeHandle());
    return handles;
}

std::uint64_t TLoadShard::FloodSent() const
{
    std::uint64_t sent = 0;
    for (const auto& client : FClients)
        sent += client->FloodSent();
    return sent;
}

void TLoadShard::RosterSizes(std::vector<std::pair<int, std::uint64_t>>& sizes) const
{
    for (const auto& client : FClients)
        sizes.emplace_back(client->Index(), client->RosterSize());
}

void TLoadShard::OnForeignLine(std::uint64_t gap)
{
    FForeign.fetch_add(1, std::memory_order_relaxed);
    if (gap > 0)
        FForeignGaps.fetch_add(gap, std::memory_order_relaxed);
}

int TLoadShard::NickNumber(int client) const
{
    return FRun.Options().FirstClient + client;
}

// Checks against all clients of the generator, not just this shard's. With FirstClient 1000 and
// 200 clients, 1005 gives 5 and 1200 gives -1.
int TLoadShard::ClientOfNickNumber(int number) const
{
    const int client = number - FRun.Options().FirstClient;
    return client >= 0 && client < FRun.Options().Clients ? client : -1;
}

bool TLoadShard::LongNames() const
{
    return FRun.Options().LongNames;
}

bool TLoadShard::FloodGoing() const
{
    return FRun.Sending();
}

void TLoadShard::Tick()
{
    if (!FRun.Sending())
        return;
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - FRateStart;
    // Worked out from the whole time since the start, so a late timer is caught up by a burst and
    // the rate does not sag. At 250 lines per second, 0.1 s makes 25 due; with 24 sent, one more
    // goes out.
    const auto due = static_cast<std::uint64_t>(std::floor(elapsed.count() * FRate));
    for (; FSentByRate < due; ++FSentByRate)
        SendNext();
    FTicker.expires_after(std::chrono::milliseconds(1));
    FTicker.async_wait([this](const asio::error_code& error) {
        if (!error)
            Tick();
    });
}

void TLoadShard::StartKeepAlives(double every)
{
    asio::post(FIo, [this, every] {
        FKeepAliveEvery = every;
        FKeepAliveStart = std::chrono::steady_clock::now();
        KeepAliveTick();
    });
}

void TLoadShard::KeepAliveTick()
{
    if (FClients.empty())
        return;
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - FKeepAliveStart;
    // 50 clients with an interval of 10 s have 15 keep-alives due after 3 s, taken by the clients
    // in turn. The interval must be above zero.
    const auto due = static_cast<std::size_t>(elapsed.count() / FKeepAliveEvery * FClients.size());
    const std::string keepAlive = FRun.Dialect().KeepAlive();
    for (; FNextKeepAlive < due; ++FNextKeepAlive)
        FClients[FNextKeepAlive % FClients.size()]->SendRaw(keepAlive);
    FKeepAlivesSent.store(FNextKeepAlive, std::memory_order_relaxed);
    // Tick uses the same timer, and setting a new expiry cancels a pending wait, so rate sending
    // and keep-alives cannot run side by side.
    FTicker.expires_after(std::chrono::milliseconds(5));
    FTicker.async_wait([this](const asio::error_code& error) {
        if (!error)
            KeepAliveTick();
    });
}

void TLoadShard::OnLine(const TParsedMessage& message)
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // SentNs has to come from the same steady clock for the difference to mean anything.
    FLatency.Add(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() - message.SentNs);
    FDelivered.fetch_add(1, std::memory_order_relaxed);
    if (message.LineId >= FLocalDeliveries.size())
        return;
    const bool senderHere =
        message.Sender >= FFirstClient && message.Sender < FFirstClient + static_cast<int>(FClients.size());
    // The sender is not expected to get its own line: a shard of 50 clients waits for 49
    // deliveries when it holds the sender and 50 otherwise.
    const auto expected = static_cast<std::uint16_t>(FClients.size() - (senderHere ? 1 : 0));
    // Testing for equality reports the line to the run once, at the delivery that completes it
    // here. What follows runs just on the shard that finished last.
    if (++FLocalDeliveries[message.LineId] != expected || !FRun.Deliver(message.LineId))
        return;
    // The shard that finished the line sends the replacement from its own next client, so places
    // in the window can move between shards.
    if (FWindowMode)
        SendNext();
    else if (FClientWindows)
        FRun.LineDone(message.LineId);
}
