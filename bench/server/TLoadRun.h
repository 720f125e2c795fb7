#pragma once

#include "TDialect.h"
#include "TLoadOptions.h"

#include <asio/ip/tcp.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class TLoadShard;

struct TLineFigures
{
    double JoinSeconds = 0;
    double SendSeconds = 0;
    double DrainSeconds = 0;
    std::uint64_t DeliveredInTime = 0; // while sending: the throughput figure
    double ServerCpuSeconds = 0;
    double ServerPeakRssMb = 0;
};

// The state every shard shares: which lines are still owed to whom, and how many are in flight.
class TLoadRun
{
public:
    explicit TLoadRun(TLoadOptions options);
    ~TLoadRun();

    // Runs the whole measurement and prints one result line; false when it could not join.
    bool Execute();

    const TLoadOptions& Options() const { return FOptions; }
    const TDialect& Dialect() const { return *FDialect; }
    // The server that client number (counted from 0 in this generator) logs in to.
    const asio::ip::tcp::endpoint& Server(int client) const { return FServers[client % FServers.size()]; }

    // A new line id with its delivery count set, or false when the run stops sending.
    bool IssueLine(std::uint64_t& lineId, int sender);
    // Client window mode: every other client has the line, so its sender sends the next.
    void LineDone(std::uint64_t lineId);
    // One shard has all its deliveries of the line; true when it was the last shard.
    bool Deliver(std::uint64_t lineId);
    std::size_t LineCapacity() const { return FRemaining.size(); }
    bool Sending() const { return FSending.load(std::memory_order_relaxed); }

    std::atomic<int> Joined{0};
    std::atomic<int> Failed{0};
    std::atomic<int> Closed{0};

private:
    bool JoinAll(double& seconds);
    // Until the server uses next to no CPU; the seconds that took.
    double WaitServerQuiet();
    void ReportIdle(double joinSeconds);
    void MeasureLines(double joinSeconds);
    void SendFor(TLineFigures& figures);
    void ReportLines(const TLineFigures& figures);
    void Flood();
    void Stall();

    TLoadOptions FOptions;
    std::unique_ptr<TDialect> FDialect;
    std::vector<asio::ip::tcp::endpoint> FServers;
    std::vector<std::atomic<int>> FRemaining; // shards still owed each line
    std::vector<std::int32_t> FLineSender;
    std::atomic<std::uint64_t> FNextLine{0};
    std::atomic<std::int64_t> FInFlight{0};
    std::atomic<bool> FSending{false};
    std::vector<std::unique_ptr<TLoadShard>> FShards;
};
