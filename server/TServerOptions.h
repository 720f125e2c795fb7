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
    // A frame begun must end within this: otherwise a byte now and then would hold a connection.
    std::chrono::milliseconds FrameTimeout{30000};
    // A crowd joining must not cost a full user list per join per client.
    std::chrono::milliseconds RosterInterval{250};
    std::size_t RosterBytesPerSecond = 64u << 20;
    // Lists built for newcomers: a crowd joining shares each, built at most at this rate.
    std::size_t RosterBuildBytesPerSecond = 32u << 20;
    std::size_t MaxFrameSize = 64u << 10;
    // Generous for real names; every name is repeated in the user list each client gets.
    std::size_t MaxNickBytes = 64;
    std::size_t MaxAvatarBytes = 128;
    // Back-pressure: while a reading client has more than the high-water mark queued, the senders
    // with the most in flight are not read from until it is below the low-water mark.
    std::size_t HighWaterBytes = 32u << 10;
    std::size_t LowWaterBytes = 8u << 10;
    // A queue without progress this long holds nobody back; this much longer and its client is dropped.
    std::chrono::milliseconds StallGrace{1500};
    std::chrono::milliseconds StallTimeout{30000};
    // Lines (and requests, private messages) a client may send: a burst, then this many a second.
    // Far above what people type; a flooder is then read no faster. 0: no budget.
    double LineRate = 200;
    std::size_t LineBurst = 400;
    // Beyond this a client is dropped; a reading client stays near the high-water mark.
    std::size_t MaxQueuedBytes = 16u << 20;
    // All queues together, each frame charged once per queue: an upper bound of their memory.
    std::size_t MaxTotalQueuedBytes = std::size_t{1} << 30;
    // Short frames are copied together for a write; the copies of one loop's writes under way stay
    // below this, past which writes go out from the shared frames, so slow readers cost no copy.
    std::size_t WriteCopiesPerLoop = 16u << 20;
    // How long a closing connection may take to read its last frame before it is cut.
    std::chrono::milliseconds CloseGrace{2000};
    // Plain listening; off when only --listen-tls is given.
    bool ListenPlain = true;
    // TLS beside (or instead of) the plain port; no TLS while the certificate file is empty.
    std::string TlsAddress = "127.0.0.1";
    std::uint16_t TlsPort = 10553;
    std::string TlsCertFile; // PEM, the chain after the certificate
    std::string TlsKeyFile;
    // Operator limits for an open server. Loopback is exempt unless LimitLoopback, so that local
    // tools and load tests work unchanged. 0 turns a limit off.
    std::size_t MaxPerAddress = 20;
    double ConnectRate = 10; // new connections per second from one address, as a burst too
    bool LimitLoopback = false;
    // All connections together; 0: what the descriptor limit allows, less a reserve for the server.
    std::size_t MaxConnections = 0;
    // Redis that joins this node to others ("HOST:PORT" or "unix:PATH"); empty: a server alone.
    std::string Cluster;
    std::string Node; // empty: the host name and port
    // From a file or the environment only: a command line is visible to every local user.
    std::string ClusterPassword;
};

struct TCommandLine
{
    TServerOptions Options;
    bool Help = false;
};

// Throws std::invalid_argument with a message fit for the user.
TCommandLine ParseCommandLine(const std::vector<std::string_view>& args);
std::string UsageText();
