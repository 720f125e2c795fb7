/*
 * Drives one simulated user as a chain of asio callbacks: connect, optional TLS handshake,
 * greeting, then reading until it fails or stalls. Received bytes go through Consume, which cuts
 * them at the dialect's terminator, to Handle, which reports joins and lines to the shard or sends
 * an answer. Output collects in FOut while FWriting is being written, so at most one write is in
 * progress. The callbacks hold a bare this, so the client must outlive its pending operations.
 * FDone ends the chain; FStalled stops only the reading.
 */
#include "TLoadClient.h"

#include "TDialect.h"
#include "TLoadRun.h"
#include "TLoadShard.h"

#include <asio/write.hpp>

#include <chrono>

TLoadClient::TLoadClient(TLoadShard& shard, int index) : FShard(shard), FIndex(index), FSocket(shard.Io()) {}

void TLoadClient::Start(const asio::ip::tcp::endpoint& server)
{
    FSocket.async_connect(server, [this](const asio::error_code& error) { OnConnected(error); });
}

void TLoadClient::OnConnected(const asio::error_code& error)
{
    if (error)
        return Fail();
    asio::error_code ignored;
    FSocket.set_option(asio::ip::tcp::no_delay(true), ignored);
    if (asio::ssl::context* tls = FShard.Tls()) {
        FTls = std::make_unique<asio::ssl::stream<asio::ip::tcp::socket&>>(FSocket, *tls);
        FTlsIn.resize(16 * 1024);
        FTls->async_handshake(asio::ssl::stream_base::client, [this](const asio::error_code& handshakeError) {
            if (handshakeError)
                return Fail();
            Greet();
        });
        return;
    }
    // OnReadable reads until would_block, so the plain socket has to be non-blocking; otherwise
    // its last read would hold up the thread.
    FSocket.non_blocking(true, ignored);
    Greet();
}

void TLoadClient::Greet()
{
    Send(FShard.Dialect().Greeting(FShard.NickNumber(FIndex), FShard.LongNames()));
    WaitReadable();
}

void TLoadClient::ReadTls()
{
    FTls->async_read_some(asio::buffer(FTlsIn), [this](const asio::error_code& error, std::size_t size) {
        if (FDone || FStalled)
            return;
        if (error)
            return Fail();
        Consume({FTlsIn.data(), size});
        if (!FDone && !FStalled)
            ReadTls();
    });
}

void TLoadClient::Fail()
{
    // Closing the socket makes pending operations complete with an error and come back here; this
    // test has the shard told only once.
    if (FDone)
        return;
    FDone = true;
    asio::error_code ignored;
    FSocket.close(ignored);
    FShard.OnFailed(FJoined);
}

void TLoadClient::SendLine(std::uint64_t lineId)
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    Send(FShard.Dialect().Line(FShard.NickNumber(FIndex), FShard.LongNames(), lineId,
                               std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

void TLoadClient::StartFlood()
{
    FFlooding = true;
    TopUpFlood();
}

// Runs at the start and again from the write handler when the output has run dry, so the socket
// sets the pace of the flood. With no write under way, the first SendLine starts one by itself and
// the other 127 lines gather in FOut for the next.
void TLoadClient::TopUpFlood()
{
    // A flooder's lines are numbered on their own: every reader checks them for gaps.
    constexpr int kLinesPerWrite = 128;
    if (FDone || !FShard.FloodGoing())
        return;
    for (int i = 0; i < kLinesPerWrite; ++i)
        SendLine(FFloodSent++);
}

void TLoadClient::Send(std::string_view bytes)
{
    if (FDone)
        return;
    FOut.append(bytes);
    if (FWriting.empty())
        StartWrite();
}

void TLoadClient::StartWrite()
{
    // FWriting must be empty here, so that the swap takes over all gathered bytes and leaves FOut
    // free for new ones. The bytes in FWriting must then stay untouched until the handler runs.
    FWriting.swap(FOut);
    auto done = [this](const asio::error_code& error, std::size_t) {
        FWriting.clear();
        if (error)
            return Fail();
        if (!FOut.empty())
            StartWrite();
        else if (FFlooding)
            TopUpFlood();
    };
    if (FTls)
        asio::async_write(*FTls, asio::buffer(FWriting), std::move(done));
    else
        asio::async_write(FSocket, asio::buffer(FWriting), std::move(done));
}

void TLoadClient::WaitReadable()
{
    if (FTls)
        return ReadTls();
    // Waits for readiness without handing over a buffer, so the shard's buffer is needed only
    // while bytes are being read.
    FSocket.async_wait(asio::ip::tcp::socket::wait_read,
                       [this](const asio::error_code& error) { OnReadable(error); });
}

void TLoadClient::OnReadable(const asio::error_code& error)
{
    if (FDone || FStalled)
        return;
    if (error)
        return Fail();
    auto& buffer = FShard.ReadBuffer();
    while (!FDone && !FStalled) {
        asio::error_code readError;
        const std::size_t size = FSocket.read_some(asio::buffer(buffer), readError);
        if (readError == asio::error::would_block)
            return WaitReadable();
        if (readError)
            return Fail();
        Consume({buffer.data(), size});
    }
}

namespace {
constexpr std::size_t kKeptPartial = 16 * 1024;
} // namespace

// With ';' as the terminator, the chunks "ab;c" and "d;" give the messages "ab" and "cd": the c
// waits in FPartial until the next chunk completes it.
void TLoadClient::Consume(std::string_view chunk)
{
    const char terminator = FShard.Dialect().Terminator();
    if (!FPartial.empty()) {
        const std::size_t end = chunk.find(terminator);
        if (end == std::string_view::npos) {
            FPartial.append(chunk);
            return;
        }
        FPartial.append(chunk.substr(0, end));
        Handle(FPartial);
        // A user list of thousands is kept only while it is read: 30,000 idle clients each keeping
        // the room of their largest list held 10 GB in each generator.
        if (FPartial.capacity() > kKeptPartial)
            std::string().swap(FPartial);
        else
            FPartial.clear();
        chunk.remove_prefix(end + 1);
    }
    for (std::size_t end; (end = chunk.find(terminator)) != std::string_view::npos;
         chunk.remove_prefix(end + 1))
        Handle(chunk.substr(0, end));
    FPartial.assign(chunk);
}

void TLoadClient::Handle(std::string_view message)
{
    const TParsedMessage parsed = FShard.Dialect().Parse(message);
    switch (parsed.Kind) {
    case TParsedMessage::Joined:
        if (!FJoined) {
            FJoined = true;
            FShard.OnJoined();
        }
        break;
    case TParsedMessage::Reply:
        Send(parsed.Answer);
        break;
    case TParsedMessage::Line: {
        // The quillo server echoes a line to its sender too; only the other clients count.
        TParsedMessage own = parsed;
        // parsed.Sender is a nick number, own.Sender the matching client index here, or below 0
        // for a sender that isn't one of this generator's clients.
        own.Sender = FShard.ClientOfNickNumber(parsed.Sender);
        if (own.Sender < 0)
            OnForeignLine(parsed);
        else if (own.Sender != FIndex && !FFlooding)
            FShard.OnLine(own);
        break;
    }
    case TParsedMessage::Roster:
        FRosterSize = parsed.LineId;
        break;
    case TParsedMessage::Other:
        break;
    }
}

void TLoadClient::OnForeignLine(const TParsedMessage& message)
{
    if (FFlooding)
        return;
    // One foreign sender per run (the flooder): its numbers must arrive one after the other.
    const std::uint64_t gap = message.LineId > FNextForeign ? message.LineId - FNextForeign : 0;
    // If 5 is expected and 8 arrives, the gap is 3 and 9 is expected next; a number below the
    // expected one reports a gap of 0 but still moves the expectation.
    FNextForeign = message.LineId + 1;
    FShard.OnForeignLine(gap);
}
