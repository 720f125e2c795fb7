#pragma once

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace std::chrono_literals;

// Long enough for a loaded machine, short enough that a hang fails the test quickly.
inline constexpr std::chrono::milliseconds FrameWait = 5s;
// How long to watch for a frame that must not come.
inline constexpr std::chrono::milliseconds QuietWait = 300ms;

// A raw peer on loopback: writes bytes, reads whole frames with bounded waits.
class TTestClient
{
public:
    // A small receive buffer makes a client that never reads back up quickly.
    explicit TTestClient(std::uint16_t port, int receiveBuffer = 0);

    void Send(std::string_view bytes);
    void Close();
    // Sends the login and reads up to and including the entry line.
    std::vector<std::string> Login(std::string_view nick, std::string_view enter = "hi",
                                   std::string_view exit = "bye");
    std::optional<std::string> ReadFrame(std::chrono::milliseconds wait = FrameWait);
    // Frames up to and including the first of this class and code.
    std::optional<std::string> ReadUntil(std::uint8_t frameClass, std::uint8_t code,
                                         std::chrono::milliseconds wait = FrameWait);
    // Reads on until this very frame arrives.
    bool WaitFor(const std::string& frame, std::chrono::milliseconds wait = FrameWait);
    // Reads on until the server closes; false when it did not within the wait.
    bool WaitClosed(std::chrono::milliseconds wait = FrameWait);
    bool Closed() const { return FClosed; }
    std::vector<std::string> Received() const { return FFrames; }

private:
    std::optional<std::string> TakeBuffered();

    asio::io_context FIo;
    asio::ip::tcp::socket FSocket;
    std::string FIn;
    std::vector<std::string> FFrames; // every frame read so far
    bool FClosed = false;
};
