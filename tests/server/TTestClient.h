#pragma once

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/ssl/context.hpp>
#include <asio/ssl/stream.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace std::chrono_literals;

// Long enough for a loaded machine, short enough that a hang fails the test quickly.
inline constexpr std::chrono::milliseconds kFrameWait = 5s;
// How long to watch for a frame that must not come.
inline constexpr std::chrono::milliseconds kQuietWait = 300ms;

// How a peer speaks TLS: whom it trusts, the name it expects, the newest version it offers.
struct TTlsPeer
{
    std::string CaFile;
    std::string HostName = "localhost";
    int MaxVersion = 0; // e.g. TLS1_1_VERSION; 0: the library's newest
};

// A raw peer on loopback: writes bytes, reads whole frames with bounded waits.
class TTestClient
{
public:
    // A small receive buffer makes a client that never reads back up quickly.
    explicit TTestClient(std::uint16_t port, int receiveBuffer = 0);
    // Over TLS: the handshake is done here; on failure HandshakeError() says why and nothing is sent.
    TTestClient(std::uint16_t port, const TTlsPeer& tls);

    const std::string& HandshakeError() const { return FHandshakeError; }

    TTestClient(const std::string& address, std::uint16_t port);

    void Send(std::string_view bytes);
    void Close();
    // Sends the login and reads up to and including the entry line.
    std::vector<std::string> Login(std::string_view nick, std::string_view enter = "hi",
                                   std::string_view exit = "bye");
    std::optional<std::string> ReadFrame(std::chrono::milliseconds wait = kFrameWait);
    // Frames up to and including the first of this class and code.
    std::optional<std::string> ReadUntil(std::uint8_t frameClass, std::uint8_t code,
                                         std::chrono::milliseconds wait = kFrameWait);
    // Reads on until this very frame arrives.
    bool WaitFor(const std::string& frame, std::chrono::milliseconds wait = kFrameWait);
    // Reads on until the server closes; false when it did not within the wait.
    bool WaitClosed(std::chrono::milliseconds wait = kFrameWait);
    bool Closed() const { return FClosed; }
    std::vector<std::string> Received() const { return FFrames; }

private:
    std::optional<std::string> TakeBuffered();
    template <typename Stream> void StartRead(Stream& stream, asio::error_code& error, bool& done);

    asio::io_context FIo;
    asio::ip::tcp::socket FSocket;
    std::unique_ptr<asio::ssl::context> FTlsContext;
    std::unique_ptr<asio::ssl::stream<asio::ip::tcp::socket&>> FTls;
    std::string FHandshakeError;
    std::string FIn;
    std::vector<std::string> FFrames; // every frame read so far
    bool FClosed = false;
};
