#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TServerOptions
{
    std::string Address = "127.0.0.1"; // loopback unless told otherwise
    std::uint16_t Port = 10543;
    // Event loops, each on its own thread; one loop's writes did not keep up with the load tests.
    int Threads = 4;
    std::chrono::milliseconds IdleTimeout{180000};
    std::chrono::milliseconds LoginTimeout{30000};
    // A crowd joining must not cost a full user list per join per client.
    std::chrono::milliseconds RosterInterval{250};
    std::size_t RosterBytesPerSecond = 64u << 20;
    std::size_t MaxFrameSize = 64u << 10;
    // Beyond this many queued bytes a client is taken as not reading and dropped.
    std::size_t MaxQueuedBytes = 1u << 20;
    // How long a closing connection may take to read its last frame before it is cut.
    std::chrono::milliseconds CloseGrace{2000};
};

struct TCommandLine
{
    TServerOptions Options;
    bool Help = false;
};

// Throws std::invalid_argument with a message fit for the user.
TCommandLine ParseCommandLine(const std::vector<std::string_view>& args);
std::string UsageText();
