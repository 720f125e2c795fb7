#include "TLoadShard.h"

#include "TDialect.h"
#include "TLoadRun.h"

#include <asio/post.hpp>

#include <cmath>

TLoadShard::TLoadShard(TLoadRun& run, int firstClient, int clientCount)
    : FRun(run), FWork(FIo.get_executor()), FLocalDeliveries(run.LineCapacity(), 0),
      FFirstClient(firstClient), FTicker(FIo)
{
    for (int i = 0; i < clientCount; ++i)
        FClients.push_back(std::make_unique<TLoadClient>(*this, firstClient + i));
    FThread = std::thread([this] { FIo.run(); });
}

TLoadShard::~TLoadShard()
{
    Stop();
}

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
    const int limit = std::max(1, FRun.Options().ConnectConcurrency / FRun.Options().Threads);
    while (FConnecting < limit && FNextConnect < FClients.size()) {
        ++FConnecting;
        FClients[FNextConnect++]->Start(FRun.Server());
    }
}

void TLoadShard::OnJoined()
{
    --FConnecting;
    ++FRun.Joined;
    ConnectMore();
}

void TLoadShard::OnFailed(bool joined)
{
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
    if (FClients.empty() || !FRun.IssueLine(lineId))
        return;
    // Senders take turns, so every client both sends and receives.
    TLoadClient& sender = *FClients[FNextSender++ % FClients.size()];
    sender.SendLine(lineId);
}

void TLoadShard::Tick()
{
    if (!FRun.Sending())
        return;
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - FRateStart;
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
    const auto due = static_cast<std::size_t>(elapsed.count() / FKeepAliveEvery * FClients.size());
    const std::string keepAlive = FRun.Dialect().KeepAlive();
    for (; FNextKeepAlive < due; ++FNextKeepAlive)
        FClients[FNextKeepAlive % FClients.size()]->SendRaw(keepAlive);
    FKeepAlivesSent.store(FNextKeepAlive, std::memory_order_relaxed);
    FTicker.expires_after(std::chrono::milliseconds(5));
    FTicker.async_wait([this](const asio::error_code& error) {
        if (!error)
            KeepAliveTick();
    });
}

void TLoadShard::OnLine(const TParsedMessage& message)
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    FLatency.Add(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() - message.SentNs);
    FDelivered.fetch_add(1, std::memory_order_relaxed);
    if (message.LineId >= FLocalDeliveries.size())
        return;
    const bool senderHere =
        message.Sender >= FFirstClient && message.Sender < FFirstClient + static_cast<int>(FClients.size());
    const auto expected = static_cast<std::uint16_t>(FClients.size() - (senderHere ? 1 : 0));
    if (++FLocalDeliveries[message.LineId] == expected && FRun.Deliver(message.LineId) && FWindowMode)
        SendNext();
}
