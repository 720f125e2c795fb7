#pragma once

#include "TChatServer.h"
#include "TServerOptions.h"

#include <asio/io_context.hpp>

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <thread>

// The server on an ephemeral loopback port, its loop on a thread of its own.
class TServerHarness
{
public:
    explicit TServerHarness(TServerOptions options = FastOptions());
    ~TServerHarness();

    // Short clocks so that time-outs and coalescing show within a test's waits.
    static TServerOptions FastOptions();

    std::uint16_t Port() const { return FPort; }
    // With a certificate in the options, the TLS port beside the plain one.
    std::uint16_t TlsPort() const { return FTlsPort; }
    std::string ReloadTls() { return FServer->ReloadTls(); }
    // Shutdown on the server's own loop; true when the loop then ran out of work in time.
    bool ShutdownAndWait(std::chrono::milliseconds wait);

private:
    asio::io_context FIo;
    std::unique_ptr<TChatServer> FServer;
    std::uint16_t FPort = 0;
    std::uint16_t FTlsPort = 0;
    std::future<void> FDone;
    std::thread FThread;
};
