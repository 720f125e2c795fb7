/*
 * Drives one load measurement from the calling thread while the shards do the network work on
 * threads of their own. Execute logs the clients in and then runs one mode: idle hold, flood,
 * stall or measured lines, each ending in one RESULT line on stdout. In the measured mode shards
 * draw line ids from IssueLine and report them finished through Deliver, so the atomics here are
 * where the threads meet. Sending must be switched on before the shards are told to start, and the
 * shards stopped before their latencies are merged.
 */
#include "TLoadRun.h"

#include "ProcessStats.h"
#include "TIrcDialect.h"
#include "TLoadShard.h"
#include "TQuilloDialect.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <poll.h>
#include <thread>

namespace {
using TClock = std::chrono::steady_clock;
// The calling thread polls the shared counters instead of being woken, so a measured phase can
// overshoot its end by about this much.
constexpr auto kPollStep = std::chrono::milliseconds(10);

double SecondsSince(TClock::time_point start)
{
    return std::chrono::duration<double>(TClock::now() - start).count();
}
} // namespace

// FOptions is declared first in the class, so the other initialisers can read it after the move.
// Idle, flood and stall runs get no line slots, which makes IssueLine refuse every id and saves
// the memory. The sender table is filled just in client window mode, and its being empty is what
// switches LineDone off.
TLoadRun::TLoadRun(TLoadOptions options)
    : FOptions(std::move(options)),
      FRemaining(FOptions.Idle || FOptions.Flood || FOptions.Stall ? 0 : FOptions.MaxLines),
      FLineSender(FOptions.ClientWindow > 0 ? FOptions.MaxLines : 0)
{
    // make_address takes numeric addresses and throws on a host name.
    if (FOptions.Targets.empty())
        FServers.emplace_back(asio::ip::make_address(FOptions.Host), FOptions.Port);
    for (const auto& [host, port] : FOptions.Targets)
        FServers.emplace_back(asio::ip::make_address(host), port);
    if (FOptions.Dialect == "irc")
        FDialect = std::make_unique<TIrcDialect>(!FOptions.NoChannel);
    else
        FDialect = std::make_unique<TQuilloDialect>();
    // No more shards than clients, so that no shard is left without one.
    const int threads = std::min(FOptions.Threads, FOptions.Clients);
    for (int t = 0; t < threads; ++t) {
        // Multiplying before dividing spreads the remainder: 10 clients on 4 threads start at 0,
        // 2, 5 and 7, giving 2, 3, 2 and 3. Each range ends where the next begins, so no client is
        // skipped or held twice.
        const int first = FOptions.Clients * t / threads;
        const int next = FOptions.Clients * (t + 1) / threads;
        // A shard reads the options and the line capacity through this reference and starts its
        // thread at once, so everything it can reach has to be set up before.
        FShards.push_back(std::make_unique<TLoadShard>(*this, first, next - first));
    }
}

TLoadRun::~TLoadRun()
{
    // All threads are joined before the first shard is destroyed, because LineDone on one shard's
    // thread walks FShards and posts to another shard.
    for (auto& shard : FShards)
        shard->Stop();
}

// Called on the shard threads. The atomic increment gives each caller an id of its own, but it
// also counts ids refused for lack of room, so FNextLine can end above the capacity.
bool TLoadRun::IssueLine(std::uint64_t& lineId, int sender)
{
    if (!Sending())
        return false;
    lineId = FNextLine.fetch_add(1, std::memory_order_relaxed);
    if (lineId >= FRemaining.size())
        return false;
    // The slot is filled before the caller sends the line, since the first delivery counts it
    // down.
    FRemaining[lineId].store(static_cast<int>(FShards.size()), std::memory_order_relaxed);
    if (lineId < FLineSender.size())
        FLineSender[lineId] = sender;
    FInFlight.fetch_add(1, std::memory_order_relaxed);
    return true;
}

// Each shard calls this once its own clients have the line. With 4 shards the count goes 4, 3, 2,
// 1, 0, and the caller that found 1 is the last one, who alone gets true and takes the line out of
// flight.
bool TLoadRun::Deliver(std::uint64_t lineId)
{
    if (lineId >= FRemaining.size() || FRemaining[lineId].fetch_sub(1, std::memory_order_acq_rel) != 1)
        return false;
    FInFlight.fetch_sub(1, std::memory_order_relaxed);
    return true;
}

// Runs on the thread of whichever shard finished the line, which need not hold the sender.
// SendFrom posts to the owner's event loop, so the call may cross threads.
void TLoadRun::LineDone(std::uint64_t lineId)
{
    if (lineId >= FLineSender.size() || !Sending())
        return;
    const int sender = FLineSender[lineId];
    for (auto& shard : FShards)
        if (shard->Holds(sender))
            return shard->SendFrom(sender);
}

// Ends when each client has either joined or failed, or when the time is up. A client that drops
// after joining stays in Joined and is counted in Closed as well.
bool TLoadRun::JoinAll(double& seconds)
{
    const auto start = TClock::now();
    for (auto& shard : FShards)
        shard->StartJoining();
    while (Joined + Failed < FOptions.Clients && SecondsSince(start) < FOptions.JoinSeconds)
        std::this_thread::sleep_for(kPollStep);
    seconds = SecondsSince(start);
    return Joined == FOptions.Clients;
}

// When several modes are set, idle wins over flood and flood over stall. A failed join also
// reports through ReportIdle, so that the RESULT line shows how many got in, but without Idle set
// it skips the hold.
bool TLoadRun::Execute()
{
    double joinSeconds = 0;
    const bool joined = JoinAll(joinSeconds);
    if (FOptions.Idle || !joined) {
        ReportIdle(joinSeconds);
        return joined;
    }
    if (FOptions.Flood) {
        Flood();
        return true;
    }
    if (FOptions.Stall) {
        Stall();
        return true;
    }
    MeasureLines(joinSeconds);
    return true;
}

// Compares CPU time about one second apart, so the difference reads as cores: 0.05 is 5 % of one
// core. Returns at once when there are no process figures, and gives up waiting after about a
// minute.
double TLoadRun::WaitServerQuiet()
{
    constexpr auto kWindow = std::chrono::seconds(1);
    constexpr double kQuietCores = 0.05;
    constexpr double kMostSeconds = 60;
    const auto start = TClock::now();
    auto before = ReadProcessStats(FOptions.ServerPid);
    while (before && SecondsSince(start) < kMostSeconds) {
        std::this_thread::sleep_for(kWindow);
        const auto after = ReadProcessStats(FOptions.ServerPid);
        if (!after || after->CpuSeconds - before->CpuSeconds < kQuietCores)
            break;
        before = after;
    }
    return SecondsSince(start);
}

void TLoadRun::ReportIdle(double joinSeconds)
{
    // The entry lines and user lists of the joining go on for a while after the last login; the
    // hold is measured once they are out.
    const double settleSeconds = FOptions.Idle && FOptions.KeepAliveEvery > 0 ? WaitServerQuiet() : 0;
    // Without a readable server process the figures are zeros and the run still reports the client
    // side.
    const auto serverBefore = ReadProcessStats(FOptions.ServerPid).value_or(TProcessStats{});
    const auto holdStart = TClock::now();
    if (FOptions.Idle && FOptions.KeepAliveEvery > 0)
        for (auto& shard : FShards)
            shard->StartKeepAlives(FOptions.KeepAliveEvery);
    while (FOptions.Idle && SecondsSince(holdStart) < FOptions.HoldSeconds)
        std::this_thread::sleep_for(kPollStep);
    const double holdSeconds = SecondsSince(holdStart);
    const auto server = ReadProcessStats(FOptions.ServerPid).value_or(TProcessStats{});
    std::uint64_t keepAlives = 0;
    // Pairs of client index and user list size, gathered over all shards.
    std::vector<std::pair<int, std::uint64_t>> lists;
    for (auto& shard : FShards) {
        keepAlives += shard->KeepAlivesSent();
        shard->RosterSizes(lists);
    }
    // The smallest alone cannot tell one client left behind from a list not yet due for everyone.
    std::uint64_t smallestRoster = lists.empty() ? 0 : UINT64_MAX, largestRoster = 0;
    // UINT64_MAX gives way to the first size seen; starting from 0 would keep the minimum at 0.
    for (const auto& [client, size] : lists) {
        smallestRoster = std::min(smallestRoster, size);
        largestRoster = std::max(largestRoster, size);
    }
    // All short lists are counted, but just the first five are printed. Sizes 200, 200 and 198
    // give one SHORT line, for the client with 198.
    int shortLists = 0;
    for (const auto& [client, size] : lists)
        if (size < largestRoster && ++shortLists <= 5)
            std::fprintf(stderr, "SHORT label=%s client=%d list=%llu largest=%llu\n", FOptions.Label.c_str(),
                         client, static_cast<unsigned long long>(size),
                         static_cast<unsigned long long>(largestRoster));
    // The hold alone: joining costs far more than holding and would hide it.
    const double holdCpu = server.CpuSeconds - serverBefore.CpuSeconds;
    std::printf("RESULT label=%s dialect=%s mode=idle clients=%d joined=%d failed=%d closed_while_held=%d "
                "join_s=%.2f settle_s=%.1f smallest_user_list=%llu short_user_lists=%d server_rss_mb=%.1f "
                "server_peak_rss_mb=%.1f "
                "server_cpu_s=%.2f hold_s=%.2f keepalives_per_s=%.0f hold_server_cpu_s=%.2f "
                "hold_server_cores=%.3f\n",
                FOptions.Label.c_str(), FDialect->Name(), FOptions.Clients, Joined.load(), Failed.load(),
                Closed.load(), joinSeconds, settleSeconds, static_cast<unsigned long long>(smallestRoster),
                shortLists, server.RssMb, server.PeakRssMb, server.CpuSeconds, holdSeconds,
                static_cast<double>(keepAlives) / holdSeconds, holdCpu, holdCpu / holdSeconds);
    std::fflush(stdout);
}

void TLoadRun::MeasureLines(double joinSeconds)
{
    // Taken after the joining, so the CPU figure covers sending and draining.
    const auto serverBefore = ReadProcessStats(FOptions.ServerPid).value_or(TProcessStats{});
    TLineFigures figures;
    figures.JoinSeconds = joinSeconds;
    SendFor(figures);
    const auto drainStart = TClock::now();
    // Lines still under way get time to arrive. A lost line never leaves the in-flight count, so
    // the drain limit is what ends the wait then.
    while (FInFlight > 0 && SecondsSince(drainStart) < FOptions.DrainSeconds)
        std::this_thread::sleep_for(kPollStep);
    figures.DrainSeconds = SecondsSince(drainStart);
    const auto serverAfter = ReadProcessStats(FOptions.ServerPid).value_or(TProcessStats{});
    figures.ServerCpuSeconds = serverAfter.CpuSeconds - serverBefore.CpuSeconds;
    figures.ServerPeakRssMb = serverAfter.PeakRssMb;
    // The latency histograms are plain data written by the shard threads; joining those threads
    // first lets ReportLines read them.
    for (auto& shard : FShards)
        shard->Stop();
    ReportLines(figures);
}

void TLoadRun::SendFor(TLineFigures& figures)
{
    const int threads = static_cast<int>(FShards.size());
    // Must come before the shards start: IssueLine refuses lines while this is false, and a rate
    // tick that sees it false does not arm its timer again.
    FSending = true;
    const auto start = TClock::now();
    for (int t = 0; t < threads && FOptions.ClientWindow > 0; ++t)
        FShards[t]->StartClientWindows(FOptions.ClientWindow);
    for (int t = 0; t < threads && FOptions.ClientWindow == 0; ++t) {
        // The differences add up to exactly the whole window: 256 over 3 threads gives 85, 85 and
        // 86. A window of 0 puts the shard in rate mode with an equal part of the rate.
        const int window = FOptions.Window * (t + 1) / threads - FOptions.Window * t / threads;
        FShards[t]->StartSending(window, FOptions.Rate / threads);
    }
    while (SecondsSince(start) < FOptions.Seconds)
        std::this_thread::sleep_for(kPollStep);
    FSending = false;
    figures.SendSeconds = SecondsSince(start);
    // Read before the drain, so that late deliveries do not raise the throughput, which is divided
    // by the sending time alone.
    for (auto& shard : FShards)
        figures.DeliveredInTime += shard->Delivered() + shard->ForeignLines();
}

void TLoadRun::Flood()
{
    const auto before = ReadProcessStats(FOptions.ServerPid).value_or(TProcessStats{});
    // Clients see this through the shard's FloodGoing, so it is set before they are told to flood
    // and clearing it ends the flood.
    FSending = true;
    const auto start = TClock::now();
    for (auto& shard : FShards)
        shard->StartFlood();
    while (SecondsSince(start) < FOptions.Seconds)
        std::this_thread::sleep_for(kPollStep);
    FSending = false;
    const double seconds = SecondsSince(start);
    std::uint64_t sent = 0;
    for (auto& shard : FShards)
        sent += shard->FloodSent();
    const auto after = ReadProcessStats(FOptions.ServerPid).value_or(TProcessStats{});
    std::printf("RESULT label=%s dialect=%s mode=flood clients=%d send_s=%.2f flood_lines_sent=%llu "
                "flood_lines_per_s=%.0f closed=%d server_cpu_s=%.2f\n",
                FOptions.Label.c_str(), FDialect->Name(), FOptions.Clients, seconds,
                static_cast<unsigned long long>(sent), static_cast<double>(sent) / seconds, Closed.load(),
                after.CpuSeconds - before.CpuSeconds);
    std::fflush(stdout);
}

void TLoadRun::Stall()
{
    for (auto& shard : FShards)
        shard->StopReading();
    std::vector<int> handles;
    for (auto& shard : FShards)
        for (int handle : shard->NativeHandles())
            handles.push_back(handle);
    // A reset (or the close behind unread data) shows without reading anything.
    std::vector<double> cutAfter(handles.size(), -1);
    const auto start = TClock::now();
    std::size_t cut = 0;
    while (cut < handles.size() && SecondsSince(start) < FOptions.Seconds) {
        for (std::size_t i = 0; i < handles.size(); ++i) {
            // POLLERR and POLLHUP are reported without being asked for, POLLRDHUP has to be
            // requested. The zero timeout keeps one quiet socket from holding up the check of the
            // others.
            pollfd watched{handles[i], POLLRDHUP, 0};
            if (cutAfter[i] < 0 && ::poll(&watched, 1, 0) > 0 &&
                (watched.revents & (POLLERR | POLLHUP | POLLRDHUP))) {
                cutAfter[i] = SecondsSince(start);
                ++cut;
            }
        }
        std::this_thread::sleep_for(kPollStep);
    }
    // The time of the last cut, not the first: cuts at 1.2 s and 3.4 s with a third socket still
    // open give 3.4. It stays -1 when nothing was cut.
    const double latest = cut == 0 ? -1 : *std::max_element(cutAfter.begin(), cutAfter.end());
    std::printf("RESULT label=%s dialect=%s mode=stall clients=%d cut=%zu cut_after_s=%.2f watched_s=%.2f\n",
                FOptions.Label.c_str(), FDialect->Name(), FOptions.Clients, cut, latest, SecondsSince(start));
    std::fflush(stdout);
}

void TLoadRun::ReportLines(const TLineFigures& figures)
{
    TLatencyHistogram latency;
    std::uint64_t delivered = 0;
    for (auto& shard : FShards) {
        latency.Merge(shard->Latency());
        delivered += shard->Delivered();
    }
    // Clamped because refused ids advance the counter too: with 2,000,000 slots a counter of
    // 2,000,003 still means 2,000,000 lines.
    const std::uint64_t sent = std::min<std::uint64_t>(FNextLine, FRemaining.size());
    std::uint64_t lostLines = 0;
    // A count above zero means that at least one shard did not get all its deliveries. The line
    // counts once here, however many clients missed it.
    for (std::uint64_t i = 0; i < sent; ++i)
        lostLines += FRemaining[i].load() > 0;
    // Everyone but the sender should get each line: 1000 lines among 200 clients make 199,000
    // deliveries.
    const std::uint64_t expected = sent * static_cast<std::uint64_t>(FOptions.Clients - 1);
    // The comparison keeps the unsigned subtraction from wrapping when more arrived than expected.
    const std::uint64_t lostDeliveries = expected > delivered ? expected - delivered : 0;
    using TCount = unsigned long long;
    std::uint64_t foreign = 0;
    std::uint64_t foreignGaps = 0;
    for (auto& shard : FShards) {
        foreign += shard->ForeignLines();
        foreignGaps += shard->ForeignGaps();
    }
    std::printf("RESULT label=%s dialect=%s clients=%d window=%d client_window=%d rate=%.0f join_s=%.2f "
                "send_s=%.2f lines_sent=%llu deliveries=%llu deliveries_per_s=%.0f offered_lines_per_s=%.0f "
                "p50_ms=%.3f p99_ms=%.3f max_ms=%.3f lost_lines=%llu lost_deliveries=%llu drain_s=%.2f "
                "closed=%d flood_deliveries=%llu flood_lost=%llu server_cpu_s=%.2f server_peak_rss_mb=%.1f\n",
                FOptions.Label.c_str(), FDialect->Name(), FOptions.Clients, FOptions.Window,
                FOptions.ClientWindow, FOptions.Rate, figures.JoinSeconds, figures.SendSeconds,
                static_cast<TCount>(sent), static_cast<TCount>(delivered),
                static_cast<double>(figures.DeliveredInTime) / figures.SendSeconds,
                static_cast<double>(sent) / figures.SendSeconds, latency.PercentileUs(0.50) / 1000,
                latency.PercentileUs(0.99) / 1000, latency.MaxUs() / 1000, static_cast<TCount>(lostLines),
                static_cast<TCount>(lostDeliveries), figures.DrainSeconds, Closed.load(),
                static_cast<TCount>(foreign), static_cast<TCount>(foreignGaps), figures.ServerCpuSeconds,
                figures.ServerPeakRssMb);
    std::fflush(stdout);
}
