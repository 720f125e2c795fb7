/*
 * Connects a blocking test peer over plain TCP or TLS and splits what the server sends into frames
 * that end in US. Reading gathers bytes in FIn, TakeBuffered cuts one frame at a time off its
 * front and records it in FFrames, and the waiting methods call ReadFrame in a loop against a
 * deadline. FClosed is set by a failed handshake, a read error or Close; after that only frames
 * already buffered are handed out. FIo runs only inside ReadFrame, so FIn does not grow between
 * calls.
 */
#include "TTestClient.h"

#include "Codec.h"
#include "Frames.h"

#include <asio/read_until.hpp>
#include <asio/write.hpp>

TTestClient::TTestClient(std::uint16_t port, int receiveBuffer) : FSocket(FIo)
{
    FSocket.open(asio::ip::tcp::v4());
    // Set before connecting, because TCP settles the window scale in the opening handshake.
    if (receiveBuffer > 0)
        FSocket.set_option(asio::socket_base::receive_buffer_size(receiveBuffer));
    FSocket.connect({asio::ip::address_v4::loopback(), port});
    FSocket.set_option(asio::ip::tcp::no_delay(true));
}

TTestClient::TTestClient(std::uint16_t port, const TTlsPeer& tls) : TTestClient(port)
{
    FTlsContext = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_client);
    SSL_CTX* native = FTlsContext->native_handle();
    // Old versions must be offered for real, so that refusing them is the server's doing.
    SSL_CTX_set_security_level(native, 0);
    SSL_CTX_set_min_proto_version(native, TLS1_VERSION);
    if (tls.MaxVersion != 0)
        SSL_CTX_set_max_proto_version(native, tls.MaxVersion);
    FTlsContext->load_verify_file(tls.CaFile);
    FTlsContext->set_verify_mode(asio::ssl::verify_peer);
    // The stream inherits the context's settings when it is made, so they must all be in place by
    // now. It only refers to FSocket, so closing or cancelling the socket acts on TLS reads too.
    FTls = std::make_unique<asio::ssl::stream<asio::ip::tcp::socket&>>(FSocket, *FTlsContext);
    SSL_set1_host(FTls->native_handle(), tls.HostName.c_str());
    SSL_set_tlsext_host_name(FTls->native_handle(), tls.HostName.c_str());
    asio::error_code error;
    FTls->handshake(asio::ssl::stream_base::client, error);
    if (error) {
        FHandshakeError = error.message();
        FClosed = true;
    }
}

TTestClient::TTestClient(const std::string& address, std::uint16_t port) : FSocket(FIo)
{
    FSocket.connect({asio::ip::make_address(address), port});
    FSocket.set_option(asio::ip::tcp::no_delay(true));
}

void TTestClient::Send(std::string_view bytes)
{
    if (FTls)
        asio::write(*FTls, asio::buffer(bytes.data(), bytes.size()));
    else
        asio::write(FSocket, asio::buffer(bytes.data(), bytes.size()));
}

template <typename Stream> void TTestClient::StartRead(Stream& stream, asio::error_code& error, bool& done)
{
    // One read may bring in more than one frame; the surplus stays in FIn for later calls. The
    // handler writes through references to the caller's locals, so it must have run before the
    // caller returns.
    asio::async_read_until(stream, asio::dynamic_buffer(FIn), US,
                           [&](const asio::error_code& e, std::size_t) {
                               error = e;
                               done = true;
                           });
}

void TTestClient::Close()
{
    asio::error_code ignored;
    FSocket.close(ignored);
    FClosed = true;
}

std::vector<std::string> TTestClient::Login(std::string_view nick, std::string_view enter,
                                            std::string_view exit)
{
    // Remembers how many frames came earlier, so that only those of this login are returned.
    const std::size_t first = FFrames.size();
    Send(BuildLogin(nick, "cat.gif", enter, exit));
    ReadUntil(4, 1);
    return {FFrames.begin() + static_cast<std::ptrdiff_t>(first), FFrames.end()};
}

std::optional<std::string> TTestClient::TakeBuffered()
{
    const std::size_t us = FIn.find(US);
    if (us == std::string::npos)
        return std::nullopt;
    // The frame keeps its closing US: with two bytes before it, three are taken and the rest moves
    // to the front.
    std::string frame = FIn.substr(0, us + 1);
    FIn.erase(0, us + 1);
    FFrames.push_back(frame);
    return frame;
}

std::optional<std::string> TTestClient::ReadFrame(std::chrono::milliseconds wait)
{
    if (auto frame = TakeBuffered())
        return frame;
    if (FClosed)
        return std::nullopt;
    bool done = false;
    asio::error_code error;
    if (FTls)
        StartRead(*FTls, error, done);
    else
        StartRead(FSocket, error, done);
    // An io_context that ran out of work stays stopped, and would run nothing until restarted.
    FIo.restart();
    FIo.run_for(wait);
    if (!done) {
        // On a timeout the read is cancelled and its handler run to the end, since it still refers
        // to done and error. A partial frame stays in FIn and the connection does not count as
        // closed.
        FSocket.cancel();
        FIo.restart();
        FIo.run();
        return std::nullopt;
    }
    if (error) {
        FClosed = true;
        return std::nullopt;
    }
    return TakeBuffered();
}

std::optional<std::string> TTestClient::ReadUntil(std::uint8_t frameClass, std::uint8_t code,
                                                  std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The cast drops fractions, so less than a whole millisecond left already counts as time
        // out.
        if (left <= 0ms)
            return std::nullopt;
        auto frame = ReadFrame(left);
        if (!frame)
            return std::nullopt;
        if (frame->size() >= 2 && static_cast<std::uint8_t>((*frame)[0]) == frameClass &&
            static_cast<std::uint8_t>((*frame)[1]) == code)
            return frame;
    }
}

bool TTestClient::WaitClosed(std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!FClosed) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // No frame and still not closed means the wait ran out; no frame because of a read error
        // sets FClosed and ends the loop with true.
        if (left <= 0ms || (!ReadFrame(left) && !FClosed))
            return false;
    }
    return true;
}

bool TTestClient::WaitFor(const std::string& frame, std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left <= 0ms)
            return false;
        auto received = ReadFrame(left);
        if (!received)
            return false;
        if (*received == frame)
            return true;
    }
}
