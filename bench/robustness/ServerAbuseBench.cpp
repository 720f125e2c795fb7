// The chat server under abuse, on loopback, printing figures: the latency two logged-in clients see
// alone and beside thousands of connections that never log in (half silent, half trickling a login
// byte by byte) and one logged-in client that never reads; the server's memory meanwhile; and how long
// it takes to drop the abusers once their login time-out has passed.
// Then as many connections each hold an unfinished frame just under the size limit: the memory that
// costs the server is the bound per connection.
//   ServerAbuseBench [--abusers N] [--heavy N] [--samples N] [--login-timeout SECONDS]
#include "Codec.h"
#include "Frames.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
using TClock = std::chrono::steady_clock;
const std::string kDeafLeft = "deaf left the chat.";
bool gDeafLeft = false;

struct TServer
{
    pid_t Pid = 0;
    std::uint16_t Port = 0;
};

TServer StartServer(int loginTimeout)
{
    int out[2];
    if (pipe(out) != 0)
        throw std::runtime_error("pipe");
    const std::string timeout = std::to_string(loginTimeout);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        // The probes go one after another as fast as they come back, which the line budget would
        // pace; and the deaf reader should be given up on within the run, not after the default stall.
        execl(QUILLO_SERVER_BIN, QUILLO_SERVER_BIN, "--listen", "127.0.0.1:0", "--login-timeout",
              timeout.c_str(), "--line-rate", "1048576", "--line-burst", "1048576", "--stall-timeout", "5",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string line;
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n')
        line += c;
    close(out[0]);
    const std::size_t colon = line.rfind(':');
    if (colon == std::string::npos)
        throw std::runtime_error("the server did not start: " + line);
    return {pid, static_cast<std::uint16_t>(std::stoi(line.substr(colon + 1)))};
}

// Resident and peak resident memory of a process in MiB.
std::pair<double, double> Memory(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    double rss = 0, peak = 0;
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            rss = std::stod(line.substr(6)) / 1024;
        else if (line.rfind("VmHWM:", 0) == 0)
            peak = std::stod(line.substr(6)) / 1024;
    return {rss, peak};
}

int Connect(std::uint16_t port, int receiveBuffer = 0)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer > 0)
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error(std::string("connect: ") + std::strerror(errno));
    return fd;
}

void SendAll(int fd, const std::string& bytes)
{
    for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t put = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (put <= 0)
            throw std::runtime_error("send failed");
        at += static_cast<std::size_t>(put);
    }
}

// Reads frames until one holds the marker; false when the connection ends first.
bool ReadUntil(int fd, std::string& pending, const std::string& marker)
{
    char buffer[65536];
    for (;;) {
        if (pending.find(marker) != std::string::npos) {
            const std::size_t end = pending.find(marker) + marker.size();
            gDeafLeft = gDeafLeft || pending.substr(0, end).find(kDeafLeft) != std::string::npos;
            pending.erase(0, end);
            return true;
        }
        const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            return false;
        pending.append(buffer, static_cast<std::size_t>(got));
    }
}

struct TLatency
{
    double P50 = 0, P99 = 0, Max = 0;
};

// Round trips of a whispered line from one client to the other, trickling abuse in between.
TLatency Measure(int from, int to, std::string& pending, int samples, const std::vector<int>& slow,
                 std::size_t& slowByte, const std::string& login)
{
    std::vector<double> ms;
    for (int i = 0; i < samples; ++i) {
        for (std::size_t k = 0; k < std::min<std::size_t>(slow.size(), 25); ++k, ++slowByte) {
            const std::size_t which = slowByte % slow.size();
            const std::size_t at = (slowByte / slow.size()) % (login.size() - 1);
            send(slow[which], login.data() + at, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        const std::string marker = "ann: probe " + std::to_string(i);
        const auto start = TClock::now();
        SendAll(from, BuildLine(mkWhisper, "", "ann", "probe " + std::to_string(i)));
        if (!ReadUntil(to, pending, marker))
            throw std::runtime_error("the logged-in reader was dropped");
        ms.push_back(std::chrono::duration<double, std::milli>(TClock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.back()};
}

int Option(int argc, char** argv, const char* name, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return std::atoi(argv[i + 1]);
    return fallback;
}
} // namespace

int Run(int argc, char** argv, TServer& server);

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    TServer server;
    try {
        return Run(argc, argv, server);
    } catch (const std::exception& error) {
        std::printf("FAIL: %s\n", error.what());
        if (server.Pid > 0)
            kill(server.Pid, SIGTERM);
        return 1;
    }
}

int Run(int argc, char** argv, TServer& server)
{
    const int abusers = Option(argc, argv, "--abusers", 5000);
    const int samples = Option(argc, argv, "--samples", 2000);
    const int loginTimeout = Option(argc, argv, "--login-timeout", 10);
    const int heavy = Option(argc, argv, "--heavy", 1000);
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    signal(SIGPIPE, SIG_IGN);

    server = StartServer(loginTimeout);
    std::string pending;
    const int ann = Connect(server.Port);
    const int bob = Connect(server.Port);
    SendAll(ann, BuildLogin("ann", "cat.gif", "", ""));
    SendAll(bob, BuildLogin("bob", "cat.gif", "", ""));
    std::string annPending;
    ReadUntil(ann, annPending, "bob entered the chat.");
    ReadUntil(bob, pending, "Main channel.");
    const auto idle = Memory(server.Pid);
    std::vector<int> none;
    std::size_t slowByte = 0;
    const std::string login = BuildLogin("slow", "cat.gif", "", "");
    const TLatency alone = Measure(ann, bob, pending, samples, none, slowByte, login);

    // A logged-in client with a tiny receive buffer that never reads.
    const int deaf = Connect(server.Port, 4096);
    SendAll(deaf, BuildLogin("deaf", "cat.gif", "", ""));
    // Far more than its queue and the kernel's buffers hold: the server must give up on it.
    for (int i = 0; i < 100; ++i) {
        SendAll(ann,
                BuildLine(mkWhisper, "", "ann", "bulk " + std::to_string(i) + std::string(60 * 1024, 'b')));
        ReadUntil(bob, pending, "ann: bulk " + std::to_string(i));
        ReadUntil(ann, annPending, "ann: bulk " + std::to_string(i));
    }
    std::vector<int> silent, slow;
    const auto opened = TClock::now();
    for (int i = 0; i < abusers; ++i)
        (i % 2 ? slow : silent).push_back(Connect(server.Port));
    const TLatency crowded = Measure(ann, bob, pending, samples, slow, slowByte, login);
    const auto loaded = Memory(server.Pid);

    // Every abuser must be closed by the server once its login time-out has passed.
    std::vector<pollfd> waits;
    for (int fd : silent)
        waits.push_back({fd, POLLIN, 0});
    for (int fd : slow)
        waits.push_back({fd, POLLIN, 0});
    std::size_t closed = 0;
    const auto giveUp = opened + std::chrono::seconds(loginTimeout + 10);
    auto lastClose = opened;
    std::vector<char> done(waits.size(), 0);
    char buffer[4096];
    while (closed < waits.size() && TClock::now() < giveUp) {
        if (poll(waits.data(), waits.size(), 200) <= 0)
            continue;
        for (std::size_t i = 0; i < waits.size(); ++i) {
            if (done[i] || !waits[i].revents)
                continue;
            const ssize_t got = recv(waits[i].fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got == 0 || (got < 0 && errno != EAGAIN)) {
                done[i] = 1;
                waits[i].events = 0;
                ++closed;
                lastClose = TClock::now();
            }
        }
    }
    const double dropSeconds = std::chrono::duration<double>(lastClose - opened).count();

    std::printf("logged-in round trip alone:             p50 %.3f ms  p99 %.3f ms  max %.3f ms\n", alone.P50,
                alone.P99, alone.Max);
    std::printf("beside %d abusers and a deaf reader: p50 %.3f ms  p99 %.3f ms  max %.3f ms\n", abusers,
                crowded.P50, crowded.P99, crowded.Max);
    std::printf("ratio: p50 %.2fx  p99 %.2fx\n", crowded.P50 / alone.P50, crowded.P99 / alone.P99);
    std::printf("server memory: %.1f MiB with two clients, %.1f MiB with the abusers, peak %.1f MiB\n",
                idle.first, loaded.first, loaded.second);
    std::printf("abusers closed by the server: %zu of %zu, the last %.1f s after they connected (login "
                "time-out %d s)\n",
                closed, waits.size(), dropSeconds, loginTimeout);
    // Connections that each hold an unfinished frame of 64 KiB less one byte, the most the server keeps.
    const auto beforeHeavy = Memory(server.Pid);
    const std::string unfinished = std::string{3, 1} + std::string(64 * 1024 - 3, 'h');
    std::vector<int> holders;
    for (int i = 0; i < heavy; ++i) {
        holders.push_back(Connect(server.Port));
        SendAll(holders.back(), unfinished);
    }
    // A round trip after the last, so the server has read them all.
    const TLatency afterHeavy = Measure(ann, bob, pending, 10, none, slowByte, login);
    const auto withHeavy = Memory(server.Pid);
    std::printf("%d connections holding an unfinished 64 KiB frame: server memory %.1f MiB (from %.1f), "
                "%.1f KiB each; round trip then %.3f ms\n",
                heavy, withHeavy.first, beforeHeavy.first,
                (withHeavy.first - beforeHeavy.first) * 1024 / std::max(heavy, 1), afterHeavy.P50);
    // Its leave line reaches the reader with the later round trips.
    std::printf("the logged-in client that never reads was %s\n", gDeafLeft ? "dropped" : "NOT dropped");
    kill(server.Pid, SIGTERM);
    waitpid(server.Pid, nullptr, 0);
    const bool good = crowded.P50 <= 2 * alone.P50 && closed == waits.size() && gDeafLeft;
    std::printf("%s\n", good ? "PASS" : "FAIL");
    return good ? 0 : 1;
}
