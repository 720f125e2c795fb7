#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

struct TLoadOptions
{
    std::string Dialect = "quillo";
    std::string Host = "127.0.0.1";
    std::uint16_t Port = 10543;
    // Servers the clients are spread over, client i on Targets[i % size]; empty: Host and Port.
    std::vector<std::pair<std::string, std::uint16_t>> Targets;
    int Clients = 200;
    int Threads = 4;
    // Lines kept in flight (sent, not yet delivered to every other client); 0: use Rate.
    int Window = 256;
    // Lines each client keeps in flight, instead of one window over all.
    int ClientWindow = 0;
    double Rate = 0; // lines per second offered, over all clients
    double Seconds = 10;
    double DrainSeconds = 10;
    double JoinSeconds = 60;
    int ConnectConcurrency = 256;
    bool Idle = false;
    bool NoChannel = false; // IRC only: the clients join no channel
    double HoldSeconds = 5;
    double KeepAliveEvery = 0; // idle clients send a keep-alive this often (seconds); 0: never
    pid_t ServerPid = 0;
    std::uint64_t MaxLines = 2'000'000;
    std::string Label;
    // Nick numbers start here, so that further generators on the same server do not collide.
    int FirstClient = 0;
    // A flooder sends as fast as its socket allows; a stalled client logs in and stops reading.
    bool Flood = false;
    bool Stall = false;
    // Nicks and avatar names as long as the server allows by default.
    bool LongNames = false;
    // TLS to the server, its certificate verified against this authority; empty: plain.
    std::string TlsCa;
};

// Throws std::invalid_argument.
TLoadOptions ParseLoadOptions(const std::vector<std::string_view>& args);
std::string LoadUsage();
