#include "TLoadClient.h"

#include "TDialect.h"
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
    FSocket.non_blocking(true, ignored);
    Send(FShard.Dialect().Greeting(FIndex));
    WaitReadable();
}

void TLoadClient::Fail()
{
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
    Send(FShard.Dialect().Line(FIndex, lineId,
                               std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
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
    FWriting.swap(FOut);
    asio::async_write(FSocket, asio::buffer(FWriting), [this](const asio::error_code& error, std::size_t) {
        FWriting.clear();
        if (error)
            return Fail();
        if (!FOut.empty())
            StartWrite();
    });
}

void TLoadClient::WaitReadable()
{
    FSocket.async_wait(asio::ip::tcp::socket::wait_read,
                       [this](const asio::error_code& error) { OnReadable(error); });
}

void TLoadClient::OnReadable(const asio::error_code& error)
{
    if (FDone)
        return;
    if (error)
        return Fail();
    auto& buffer = FShard.ReadBuffer();
    while (!FDone) {
        asio::error_code readError;
        const std::size_t size = FSocket.read_some(asio::buffer(buffer), readError);
        if (readError == asio::error::would_block)
            return WaitReadable();
        if (readError)
            return Fail();
        Consume({buffer.data(), size});
    }
}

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
    case TParsedMessage::Line:
        // The quillo server echoes a line to its sender too; only the other clients count.
        if (parsed.Sender != FIndex)
            FShard.OnLine(parsed);
        break;
    case TParsedMessage::Other:
        break;
    }
}
