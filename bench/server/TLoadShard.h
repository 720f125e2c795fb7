#pragma once

#include "TLatencyHistogram.h"
#include "TLoadClient.h"

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/ssl/context.hpp>
#include <asio/steady_timer.hpp>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

class TLoadRun;
class TDialect;
struct TParsedMessage;

// A share of the clients on a thread and event loop of its own.
class TLoadShard
{
public:
    TLoadShard(TLoadRun& run, int firstClient, int clientCount);
    ~TLoadShard();

    void StartJoining();
    // Window mode: this many lines at once, then one more per completed line. Rate mode: a share.
    void StartSending(int window, double rate);
    // Each client a keep-alive every `every` seconds, spread evenly over the interval.
    void StartKeepAlives(double every);
    std::uint64_t KeepAlivesSent() const { return FKeepAlivesSent.load(std::memory_order_relaxed); }
    // Client window mode: each client starts its own window; a finished line lets its sender go on.
    void StartClientWindows(int window);
    void SendFrom(int client);
    void StartFlood();
    void StopReading();
    std::vector<int> NativeHandles() const;
    std::uint64_t FloodSent() const;
    // Each client's index and the size of the last user list it holds.
    void RosterSizes(std::vector<std::pair<int, std::uint64_t>>& sizes) const;
    bool Holds(int client) const
    {
        return client >= FFirstClient && client < FFirstClient + static_cast<int>(FClients.size());
    }

    // Called by the shard's clients, on its thread.
    void OnJoined();
    void OnFailed(bool joined);
    void OnLine(const TParsedMessage& message);
    void OnForeignLine(std::uint64_t gap);
    int NickNumber(int client) const;
    // The client of this generator with the nick number, or -1.
    int ClientOfNickNumber(int number) const;
    bool LongNames() const;
    bool FloodGoing() const;
    const TDialect& Dialect() const;
    std::array<char, 256 * 1024>& ReadBuffer() { return FReadBuffer; }
    asio::io_context& Io() { return FIo; }
    // Null when the clients speak plain.
    asio::ssl::context* Tls() { return FTls.get(); }

    const TLatencyHistogram& Latency() const { return FLatency; }
    std::uint64_t Delivered() const { return FDelivered.load(std::memory_order_relaxed); }
    std::uint64_t ForeignLines() const { return FForeign.load(std::memory_order_relaxed); }
    std::uint64_t ForeignGaps() const { return FForeignGaps.load(std::memory_order_relaxed); }
    void Stop();

private:
    void ConnectMore();
    void SendNext();
    void Tick();
    void KeepAliveTick();

    TLoadRun& FRun;
    asio::io_context FIo;
    std::unique_ptr<asio::ssl::context> FTls;
    asio::executor_work_guard<asio::io_context::executor_type> FWork;
    std::vector<std::unique_ptr<TLoadClient>> FClients;
    std::size_t FNextConnect = 0;
    int FConnecting = 0;
    std::size_t FNextSender = 0;
    TLatencyHistogram FLatency;
    // Deliveries per line to this shard's clients: the shared count is touched once per shard.
    std::vector<std::uint16_t> FLocalDeliveries;
    int FFirstClient;
    std::atomic<std::uint64_t> FDelivered{0};
    std::atomic<std::uint64_t> FForeign{0};
    std::atomic<std::uint64_t> FForeignGaps{0};
    bool FClientWindows = false;
    bool FWindowMode = true;
    double FRate = 0;
    std::uint64_t FSentByRate = 0;
    std::chrono::steady_clock::time_point FRateStart;
    asio::steady_timer FTicker;
    double FKeepAliveEvery = 0;
    std::chrono::steady_clock::time_point FKeepAliveStart;
    std::size_t FNextKeepAlive = 0;
    std::atomic<std::uint64_t> FKeepAlivesSent{0};
    std::array<char, 256 * 1024> FReadBuffer{};
    std::thread FThread;
};
