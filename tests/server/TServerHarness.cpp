/*
 * Runs a chat server in the test's own process: the constructor listens on loopback, reads back
 * the ports the system chose and starts the loop on a thread. That thread fulfils a promise when
 * run() returns, which lets ShutdownAndWait put a time limit on an ending that a plain join would
 * await forever.
 */
#include "TServerHarness.h"

#include <asio/post.hpp>

using namespace std::chrono_literals;

TServerHarness::TServerHarness(TServerOptions options)
{
    options.Address = "127.0.0.1";
    options.Port = 0;
    options.TlsAddress = "127.0.0.1";
    options.TlsPort = 0;
    FServer = std::make_unique<TChatServer>(FIo, options);
    FPort = FServer->LocalEndpoint().port();
    if (FServer->ListensTls())
        FTlsPort = FServer->TlsEndpoint().port();
    std::promise<void> done;
    FDone = done.get_future();
    FThread = std::thread([this, done = std::move(done)]() mutable {
        FIo.run();
        done.set_value();
    });
}

TServerHarness::~TServerHarness()
{
    // After an earlier successful ShutdownAndWait the thread is already joined, so both steps are
    // skipped.
    if (FThread.joinable() && !ShutdownAndWait(5s))
        FIo.stop();
    if (FThread.joinable())
        FThread.join();
}

TServerOptions TServerHarness::FastOptions()
{
    TServerOptions options;
    options.RosterInterval = 50ms;
    options.CloseGrace = 500ms;
    // Tests send lines by the thousand; the budget has a test of its own.
    options.LineRate = 0;
    return options;
}

bool TServerHarness::ShutdownAndWait(std::chrono::milliseconds wait)
{
    asio::post(FIo, [this] { FServer->Shutdown(); });
    if (FDone.wait_for(wait) != std::future_status::ready)
        return false;
    FThread.join();
    return true;
}
