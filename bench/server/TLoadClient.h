#pragma once

#include <asio/ip/tcp.hpp>
#include <asio/ssl/stream.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct TParsedMessage;

class TLoadShard;

// One simulated user: connects, logs in, reads everything, sends the lines it is told to.
class TLoadClient
{
public:
    TLoadClient(TLoadShard& shard, int index);

    void Start(const asio::ip::tcp::endpoint& server);
    void SendLine(std::uint64_t lineId);
    void SendRaw(std::string_view bytes) { Send(bytes); }
    // Keeps the socket full of lines while the run is sending.
    void StartFlood();
    // Reads nothing more; the socket is left for the caller to watch.
    void StopReading() { FStalled = true; }
    int NativeHandle() { return FSocket.native_handle(); }
    bool Joined() const { return FJoined; }
    int Index() const { return FIndex; }
    std::uint64_t RosterSize() const { return FRosterSize; }
    std::uint64_t FloodSent() const { return FFloodSent; }

private:
    void OnConnected(const asio::error_code& error);
    void Greet();
    void WaitReadable();
    void ReadTls();
    void OnReadable(const asio::error_code& error);
    void Consume(std::string_view chunk);
    void Handle(std::string_view message);
    void Send(std::string_view bytes);
    void StartWrite();
    void Fail();
    void TopUpFlood();
    void OnForeignLine(const TParsedMessage& message);

    TLoadShard& FShard;
    int FIndex;
    asio::ip::tcp::socket FSocket;
    std::unique_ptr<asio::ssl::stream<asio::ip::tcp::socket&>> FTls;
    std::vector<char> FTlsIn; // a read of its own: the shard's buffer cannot wait for many
    std::string FPartial;
    std::string FOut;
    std::string FWriting;
    std::uint64_t FRosterSize = 0;
    std::uint64_t FNextForeign = 0; // the next line id expected from another generator's sender
    std::uint64_t FFloodSent = 0;
    bool FFlooding = false;
    bool FStalled = false;
    bool FJoined = false;
    bool FDone = false;
};
