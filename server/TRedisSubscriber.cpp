#include "TRedisSubscriber.h"

#include <asio/generic/stream_protocol.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/local/stream_protocol.hpp>
#include <asio/post.hpp>
#include <asio/write.hpp>

#include <array>
#include <hiredis/hiredis.h>

namespace {
std::string_view Text(const redisReply* reply)
{
    return reply && (reply->type == REDIS_REPLY_STRING || reply->type == REDIS_REPLY_STATUS ||
                     reply->type == REDIS_REPLY_ERROR)
               ? std::string_view(reply->str, reply->len)
               : std::string_view();
}

// [kind, channel, third] with both first elements strings: the shape of every reply a subscriber gets.
bool IsPush(const redisReply* reply, std::string_view kind, std::string_view channel)
{
    return reply->type == REDIS_REPLY_ARRAY && reply->elements == 3 &&
           reply->element[0]->type == REDIS_REPLY_STRING && reply->element[1]->type == REDIS_REPLY_STRING &&
           Text(reply->element[0]) == kind && Text(reply->element[1]) == channel;
}

// hiredis 0.14 allocates an array's element table as soon as it has read the count, so a dozen
// bytes could ask for gigabytes, past any bound on the bytes. No reply a subscriber takes has more
// than three elements; a longer array fails the reader at its count, as an allocation that failed.
constexpr int kMaxElements = 3;

void* CreateArray(const redisReadTask* task, int elements)
{
    if (elements < 0 || elements > kMaxElements)
        return nullptr;
    return static_cast<const redisReplyObjectFunctions*>(task->privdata)->createArray(task, elements);
}

struct TReplyFree
{
    void operator()(redisReply* reply) const { freeReplyObject(reply); }
};
} // namespace

struct TRedisSubscriber::TLine
{
    explicit TLine(asio::io_context& io) : Socket(io), Resolver(io)
    {
        if (!Reader)
            return;
        Defaults = *Reader->fn;
        Guarded = Defaults;
        Guarded.createArray = CreateArray;
        Reader->fn = &Guarded;
        Reader->privdata = &Defaults;
    }
    ~TLine()
    {
        if (Reader)
            redisReaderFree(Reader);
    }
    TLine(const TLine&) = delete;
    TLine& operator=(const TLine&) = delete;

    asio::generic::stream_protocol::socket Socket;
    asio::ip::tcp::resolver Resolver;
    asio::ip::tcp::resolver::results_type Addresses;
    redisReader* Reader = redisReaderCreate();
    redisReplyObjectFunctions Defaults{}; // hiredis' own, which the guarded ones call on to
    redisReplyObjectFunctions Guarded{};
    std::array<char, 16384> Buffer;
    std::string Outbox;         // commands waiting for the write in progress
    std::string Writing;        // the write in progress
    std::size_t Unfinished = 0; // bytes given to the reader since its last whole reply
    bool Open = true;
};

TRedisSubscriber::TRedisSubscriber(asio::io_context& io, std::string address, std::string password)
    : FIo(io), FAddress(std::move(address)), FPassword(std::move(password))
{
}

TRedisSubscriber::~TRedisSubscriber()
{
    Close();
    *FAlive = false;
}

bool TRedisSubscriber::Up() const
{
    return FLine && FStage >= sgReady;
}

bool TRedisSubscriber::Open()
{
    if (FLine)
        return true;
    auto line = std::make_shared<TLine>(FIo);
    if (!line->Reader)
        return false;
    ++FAttempt;
    FStage = sgConnecting;
    FSharded = true;
    if (FAddress.starts_with("unix:")) {
        asio::generic::stream_protocol::endpoint endpoint;
        try {
            endpoint = asio::local::stream_protocol::endpoint(FAddress.substr(5));
        } catch (const asio::system_error&) {
            return false; // a path longer than a socket address holds
        }
        FLine = line;
        line->Socket.async_connect(endpoint, [this, line](const asio::error_code& error) {
            if (line->Open)
                error ? Lost() : Connected(line);
        });
        return true;
    }
    const std::size_t colon = FAddress.rfind(':');
    if (colon == std::string::npos)
        return false;
    FLine = line;
    line->Resolver.async_resolve(
        FAddress.substr(0, colon), FAddress.substr(colon + 1),
        [this, line](const asio::error_code& error, asio::ip::tcp::resolver::results_type addresses) {
            if (!line->Open)
                return;
            if (error)
                return Lost();
            line->Addresses = std::move(addresses);
            ConnectTcp(line, 0);
        });
    return true;
}

// Each address the name gave, in turn, as hiredis does.
void TRedisSubscriber::ConnectTcp(const std::shared_ptr<TLine>& line, std::size_t next)
{
    if (next >= line->Addresses.size())
        return Lost();
    asio::error_code ignored;
    line->Socket.close(ignored);
    const asio::generic::stream_protocol::endpoint endpoint(
        std::next(line->Addresses.begin(), next)->endpoint());
    line->Socket.async_connect(endpoint, [this, line, next](const asio::error_code& error) {
        if (line->Open)
            error ? ConnectTcp(line, next + 1) : Connected(line);
    });
}

void TRedisSubscriber::Close()
{
    if (!FLine)
        return;
    FLine->Open = false;
    asio::error_code ignored;
    FLine->Resolver.cancel();
    FLine->Socket.close(ignored);
    FLine.reset();
    FStage = sgConnecting;
}

template <typename F> void TRedisSubscriber::Later(F&& call)
{
    // After the handler that found the cause has returned: the callback may close or reopen this.
    asio::post(FIo, [this, alive = FAlive, attempt = FAttempt, call = std::forward<F>(call)] {
        if (*alive && attempt == FAttempt)
            call();
    });
}

void TRedisSubscriber::Connected(const std::shared_ptr<TLine>& line)
{
    Read(line);
    if (FPassword.empty())
        return MarkUp();
    FStage = sgAuthing;
    Send({"AUTH", FPassword});
}

void TRedisSubscriber::MarkUp()
{
    FStage = sgReady;
    Later([this] {
        if (Up() && OnUp)
            OnUp();
    });
}

void TRedisSubscriber::Lost()
{
    Close();
    Later([this] {
        if (OnDown)
            OnDown();
    });
}

void TRedisSubscriber::Subscribe(std::string channel)
{
    if (!FLine || FStage != sgReady)
        return;
    FChannel = std::move(channel);
    FStage = sgSubscribing;
    Send({FSharded ? "SSUBSCRIBE" : "SUBSCRIBE", FChannel});
}

void TRedisSubscriber::Send(const std::vector<std::string>& args)
{
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    for (const std::string& arg : args) {
        argv.push_back(arg.data());
        lengths.push_back(arg.size());
    }
    char* command = nullptr;
    const int length =
        redisFormatCommandArgv(&command, static_cast<int>(argv.size()), argv.data(), lengths.data());
    if (length < 0)
        return Lost();
    FLine->Outbox.append(command, static_cast<std::size_t>(length));
    redisFreeCommand(command);
    Write(FLine);
}

void TRedisSubscriber::Write(const std::shared_ptr<TLine>& line)
{
    if (!line->Writing.empty() || line->Outbox.empty())
        return;
    line->Writing.swap(line->Outbox);
    asio::async_write(line->Socket, asio::buffer(line->Writing),
                      [this, line](const asio::error_code& error, std::size_t) {
                          if (!line->Open)
                              return;
                          if (error)
                              return Lost();
                          line->Writing.clear();
                          Write(line);
                      });
}

void TRedisSubscriber::Read(const std::shared_ptr<TLine>& line)
{
    line->Socket.async_read_some(
        asio::buffer(line->Buffer), [this, line](const asio::error_code& error, std::size_t size) {
            if (!line->Open)
                return;
            // End of file included: Redis closes a subscriber past its output buffer limit.
            if (error || line->Unfinished + size > kMaxReplySize ||
                redisReaderFeed(line->Reader, line->Buffer.data(), size) != REDIS_OK)
                return Lost();
            line->Unfinished += size;
            for (;;) {
                void* parsed = nullptr;
                if (redisReaderGetReply(line->Reader, &parsed) != REDIS_OK)
                    return Lost(); // not RESP
                if (!parsed)
                    break;
                const std::unique_ptr<redisReply, TReplyFree> reply(static_cast<redisReply*>(parsed));
                line->Unfinished = line->Reader->len - line->Reader->pos;
                if (!Handle(reply.get()))
                    return Lost();
                if (!line->Open)
                    return; // closed by a callback
            }
            Read(line);
        });
}

bool TRedisSubscriber::Handle(redisReply* reply)
{
    switch (FStage) {
    case sgAuthing:
        return HandleAuth(reply);
    case sgSubscribing:
        return HandleSubscribing(reply);
    case sgSubscribed:
        return HandleSubscribed(reply);
    default:
        return false; // nothing was asked (say, Redis' "max number of clients reached")
    }
}

bool TRedisSubscriber::HandleAuth(redisReply* reply)
{
    if (reply->type != REDIS_REPLY_ERROR) {
        MarkUp();
        return true;
    }
    Later([this, text = std::string(Text(reply))] {
        if (OnRefused)
            OnRefused(text);
    });
    return false;
}

bool TRedisSubscriber::HandleSubscribing(redisReply* reply)
{
    if (reply->type == REDIS_REPLY_ERROR) {
        // Redis before 7, or SSUBSCRIBE renamed away: every node then publishes with PUBLISH.
        if (FSharded && Text(reply).starts_with("ERR unknown command")) {
            FSharded = false;
            Send({"SUBSCRIBE", FChannel});
            return true;
        }
        Later([this, text = std::string(Text(reply))] {
            if (OnSubscribeRefused)
                OnSubscribeRefused(text);
        });
        return false;
    }
    if (!IsPush(reply, FSharded ? "ssubscribe" : "subscribe", FChannel))
        return false;
    FStage = sgSubscribed;
    if (OnSubscribed)
        OnSubscribed();
    return true;
}

bool TRedisSubscriber::HandleSubscribed(redisReply* reply)
{
    // Anything else, "sunsubscribe" when the slot moves to another shard among them, ends the
    // subscription: the connection is given up and the resync that follows starts it anew.
    if (!IsPush(reply, FSharded ? "smessage" : "message", FChannel) ||
        reply->element[2]->type != REDIS_REPLY_STRING)
        return false;
    if (OnMessage)
        OnMessage(Text(reply->element[2]));
    return true;
}
