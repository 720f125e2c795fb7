// The server's frame handling, driven in-process: up to three loopback clients write the input's bytes
// in records the input interleaves, the server's loop runs between records, and at the end every
// client hangs up. Each client must then be closed by the server and nobody may stay logged in.
#include "Codec.h"
#include "Frames.h"
#include "FuzzCheck.h"
#include "TChatServer.h"
#include "TServerOptions.h"

#include <asio/io_context.hpp>

#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr int kClients = 3;
// Spinning this long without every client seeing the close means the server lost track of one.
constexpr int kMaxIdleTurns = 500;

struct TFuzzServer
{
    TFuzzServer()
    {
        std::signal(SIGPIPE, SIG_IGN);
        TServerOptions options;
        options.Address = "127.0.0.1";
        options.Port = 0;
        // Roster broadcasts at once, so that one input's effects do not spill into the next.
        options.RosterInterval = std::chrono::milliseconds(0);
        // One loop, run here between the clients' writes.
        options.Threads = 1;
        Server = std::make_unique<TChatServer>(Io, options);
        Port = Server->LocalEndpoint().port();
    }

    asio::io_context Io{1};
    std::unique_ptr<TChatServer> Server;
    std::uint16_t Port = 0;
    std::uint32_t NextSource = 0;
};

TFuzzServer& Fuzz()
{
    static TFuzzServer server;
    return server;
}

struct TClient
{
    int Fd = -1;
    bool Closed = false; // the server closed or reset it
    bool Keep = false;   // keeps what it reads in In
    std::string In;
};

// Each connection comes from another loopback address, so closed connections waiting out their
// TIME_WAIT never use up the ports of one address.
int OpenClient(TFuzzServer& fuzz)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    Check(fd >= 0);
    const std::uint32_t source = 0x7F010000u | (fuzz.NextSource++ & 0xFFFFu);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(source);
    Check(bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(fuzz.Port);
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Non-blocking from the start: libFuzzer's alarm would interrupt a blocking connect.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        Check(errno == EINPROGRESS || errno == EINTR);
        pollfd wait{fd, POLLOUT, 0};
        while (poll(&wait, 1, 1000) < 0)
            Check(errno == EINTR);
        int error = 0;
        socklen_t length = sizeof error;
        Check(getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0);
    }
    return fd;
}

void Drain(TClient& client)
{
    std::array<char, 64 * 1024> buffer;
    while (!client.Closed) {
        const ssize_t got = read(client.Fd, buffer.data(), buffer.size());
        if (got > 0) {
            if (client.Keep)
                client.In.append(buffer.data(), static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        client.Closed = true;
    }
}

// Runs what is ready, lets the clients read; false when nothing at all happened.
bool Turn(TFuzzServer& fuzz, std::array<TClient, kClients>& clients)
{
    const std::size_t handled = fuzz.Io.poll();
    for (TClient& client : clients)
        if (client.Fd >= 0)
            Drain(client);
    return handled > 0;
}

void Write(TFuzzServer& fuzz, std::array<TClient, kClients>& clients, TClient& client, const char* data,
           std::size_t size)
{
    int idle = 0;
    while (size > 0 && !client.Closed) {
        const ssize_t put = send(client.Fd, data, size, MSG_NOSIGNAL);
        if (put > 0) {
            data += put;
            size -= static_cast<std::size_t>(put);
            continue;
        }
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return;
        if (!Turn(fuzz, clients))
            Check(++idle < kMaxIdleTurns);
    }
}

// Every client hangs up; each must then be closed by the server.
void HangUp(TFuzzServer& fuzz, std::array<TClient, kClients>& clients)
{
    for (TClient& client : clients)
        if (client.Fd >= 0)
            shutdown(client.Fd, SHUT_WR);
    for (int idle = 0;;) {
        bool open = false;
        for (const TClient& client : clients)
            open = open || (client.Fd >= 0 && !client.Closed);
        if (!open)
            break;
        if (!Turn(fuzz, clients)) {
            Check(++idle < kMaxIdleTurns);
            fuzz.Io.run_one_for(std::chrono::milliseconds(1));
        }
    }
    while (fuzz.Io.poll() > 0) {
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzServer& fuzz = Fuzz();
    std::array<TClient, kClients> clients;
    // Records: one header byte (client = h % 3, length = h / 3), then that many bytes for that client.
    std::size_t pos = 0;
    while (pos < size) {
        const std::uint8_t header = data[pos++];
        TClient& client = clients[header % kClients];
        const std::size_t length = std::min<std::size_t>(header / kClients, size - pos);
        if (client.Fd < 0)
            client.Fd = OpenClient(fuzz);
        Write(fuzz, clients, client, reinterpret_cast<const char*>(data + pos), length);
        pos += length;
        while (Turn(fuzz, clients)) {
        }
    }
    HangUp(fuzz, clients);
    // Whoever comes next must find the channel empty: a newcomer's user list holds only itself.
    std::array<TClient, kClients> probe;
    probe[0].Fd = OpenClient(fuzz);
    probe[0].Keep = true;
    const std::string login = BuildLogin("probe", "", "", "");
    Write(fuzz, probe, probe[0], login.data(), login.size());
    for (int idle = 0; probe[0].In.find(std::string{4, 9}) == std::string::npos;) {
        Check(!probe[0].Closed);
        if (!Turn(fuzz, probe)) {
            Check(++idle < kMaxIdleTurns);
            fuzz.Io.run_one_for(std::chrono::milliseconds(1));
        }
    }
    while (Turn(fuzz, probe)) {
    }
    const std::size_t list = probe[0].In.find(std::string{4, 9});
    const std::size_t end = probe[0].In.find(US, list);
    Check(end != std::string::npos);
    const std::string body = probe[0].In.substr(list + 2, end - list - 2);
    Check(body.starts_with(std::string("probe") + GS) && body.find(RS) == std::string::npos);
    HangUp(fuzz, probe);
    for (TClient& client : clients)
        if (client.Fd >= 0)
            close(client.Fd);
    close(probe[0].Fd);
    return 0;
}
