#pragma once

#include <asio/io_context.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct redisReader;
struct redisReply;

// A connection that holds one subscription, sharded (SSUBSCRIBE) where Redis has it and plain
// (SUBSCRIBE) where it does not. hiredis 0.14's asynchronous API cannot take the pushes of a sharded
// subscription, so this owns its socket and gives the bytes to hiredis' reply reader: the RESP
// parsing stays hiredis'. Anything Redis sends that a subscriber does not expect is taken as the
// connection lost. All calls on the loop given here.
class TRedisSubscriber
{
public:
    // A reply still unfinished past this many bytes is taken as a broken connection: an event holds
    // one frame (at most 1 MiB on the wire) and a few short fields.
    static constexpr std::size_t kMaxReplySize = 4u << 20;

    // `address` is "HOST:PORT" or "unix:PATH", as for TRedisConnection; with a password, AUTH goes
    // first on every connection and the connection is up only once Redis has taken it.
    TRedisSubscriber(asio::io_context& io, std::string address, std::string password = {});
    ~TRedisSubscriber();
    TRedisSubscriber(const TRedisSubscriber&) = delete;
    TRedisSubscriber& operator=(const TRedisSubscriber&) = delete;

    // Starts connecting; OnUp or OnDown follows. False when no attempt could even begin.
    bool Open();
    // Drops the connection at once; OnDown is not called.
    void Close();
    bool Up() const;

    // Once up: subscribes to `channel`; OnSubscribed follows, then OnMessage for each message.
    void Subscribe(std::string channel);
    // The command whose messages reach the subscription held: "SPUBLISH" or "PUBLISH".
    const char* PublishCommand() const { return FSharded ? "SPUBLISH" : "PUBLISH"; }

    std::function<void()> OnUp;
    std::function<void()> OnDown;
    // Redis refused the password (its error text); OnDown follows.
    std::function<void(const std::string&)> OnRefused;
    // Redis refused the subscription for another reason than not knowing SSUBSCRIBE; OnDown follows.
    std::function<void(const std::string&)> OnSubscribeRefused;
    std::function<void()> OnSubscribed;
    std::function<void(std::string_view)> OnMessage;

private:
    enum TStage
    {
        sgConnecting,
        sgAuthing,
        sgReady,
        sgSubscribing,
        sgSubscribed
    };
    // One connection attempt: its socket, reader and buffers, kept alive by the handlers waiting
    // on it; `Open` only while it is FLine, so a handler that finds it set may use `this`.
    struct TLine;

    void ConnectTcp(const std::shared_ptr<TLine>& line, std::size_t next);
    void Connected(const std::shared_ptr<TLine>& line);
    void Read(const std::shared_ptr<TLine>& line);
    void Write(const std::shared_ptr<TLine>& line);
    void Send(const std::vector<std::string>& args);
    bool Handle(redisReply* reply);
    bool HandleAuth(redisReply* reply);
    bool HandleSubscribing(redisReply* reply);
    bool HandleSubscribed(redisReply* reply);
    void MarkUp();
    void Lost();
    template <typename F> void Later(F&& call);

    asio::io_context& FIo;
    std::string FAddress;
    std::string FPassword;
    std::string FChannel;
    std::shared_ptr<TLine> FLine;
    TStage FStage = sgConnecting;
    bool FSharded = true;
    unsigned FAttempt = 0; // a callback posted for an attempt since closed is dropped
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
