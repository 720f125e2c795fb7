#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <thread>

// The server side of a benchmark on a thread of its own, over plain sockets, so that what it sends
// never waits on the client's event loop: listens on loopback, takes the login frame, accepts it,
// then runs the script with a blocking send.
class TBenchPeer
{
public:
    using TSend = std::function<bool(const std::string& bytes)>;

    explicit TBenchPeer(std::function<void(const TSend& send)> script);
    // Waits for the script, then closes.
    ~TBenchPeer();
    TBenchPeer(const TBenchPeer&) = delete;
    TBenchPeer& operator=(const TBenchPeer&) = delete;

    std::uint16_t Port() const { return FPort; }

private:
    void Serve(const std::function<void(const TSend& send)>& script);

    int FListener = -1;
    std::uint16_t FPort = 0;
    std::thread FThread;
};
