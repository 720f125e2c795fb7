#pragma once

#include <asio/ip/tcp.hpp>

#include <cstdint>
#include <string>
#include <string_view>

class TLoadShard;

// One simulated user: connects, logs in, reads everything, sends the lines it is told to.
class TLoadClient
{
public:
    TLoadClient(TLoadShard& shard, int index);

    void Start(const asio::ip::tcp::endpoint& server);
    void SendLine(std::uint64_t lineId);
    void SendRaw(std::string_view bytes) { Send(bytes); }
    bool Joined() const { return FJoined; }
    int Index() const { return FIndex; }

private:
    void OnConnected(const asio::error_code& error);
    void WaitReadable();
    void OnReadable(const asio::error_code& error);
    void Consume(std::string_view chunk);
    void Handle(std::string_view message);
    void Send(std::string_view bytes);
    void StartWrite();
    void Fail();

    TLoadShard& FShard;
    int FIndex;
    asio::ip::tcp::socket FSocket;
    std::string FPartial;
    std::string FOut;
    std::string FWriting;
    bool FJoined = false;
    bool FDone = false;
};
