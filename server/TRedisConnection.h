#pragma once

#include <asio/io_context.hpp>
#include <asio/posix/stream_descriptor.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct redisAsyncContext;
struct redisReply;

// One hiredis asynchronous connection driven by an Asio loop: hiredis' socket is waited on with a
// stream descriptor, so Redis traffic needs no event library of its own. All calls on that loop.
// Commands only: a subscription goes over TRedisSubscriber, which takes sharded pushes.
class TRedisConnection
{
public:
    // A null reply: the connection was lost before the answer came.
    using TReplyHandler = std::function<void(redisReply*)>;

    // `address` is "HOST:PORT" or "unix:PATH". With a password, AUTH goes first on every connection
    // and the connection is up only once Redis has taken it.
    TRedisConnection(asio::io_context& io, std::string address, std::string password = {});
    ~TRedisConnection();
    TRedisConnection(const TRedisConnection&) = delete;
    TRedisConnection& operator=(const TRedisConnection&) = delete;

    // Starts connecting; OnUp or OnDown follows. False when no attempt could even begin.
    bool Open();
    // Drops the connection at once; pending handlers get a null reply, OnDown is not called.
    void Close();
    bool Up() const { return FUp; }

    // Commands sent on one connection are answered in order; they are written in batches.
    void Command(const std::vector<std::string>& args, TReplyHandler done = {});

    std::function<void()> OnUp;
    std::function<void()> OnDown;
    // Redis refused the password (its error text); OnDown follows.
    std::function<void(const std::string&)> OnRefused;

private:
    static void AddRead(void* self);
    static void DelRead(void* self);
    static void AddWrite(void* self);
    static void DelWrite(void* self);
    static void Cleanup(void* self);
    static void Connected(const redisAsyncContext* context, int status);
    static void Disconnected(const redisAsyncContext* context, int status);
    static void Replied(redisAsyncContext* context, void* reply, void* handler);
    static void Authed(redisAsyncContext* context, void* reply, void*);
    void WaitRead();
    void WaitWrite();
    void Lost();
    void MarkUp();
    void Send(const std::vector<std::string>& args, void (*callback)(redisAsyncContext*, void*, void*),
              void* data);

    asio::io_context& FIo;
    std::string FAddress;
    std::string FPassword;
    redisAsyncContext* FContext = nullptr;
    std::unique_ptr<asio::posix::stream_descriptor> FSocket;
    // Bumped whenever hiredis lets the socket go: waits begun before then must not touch it.
    std::shared_ptr<unsigned> FGeneration = std::make_shared<unsigned>(0);
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
    bool FWantRead = false, FWantWrite = false, FReading = false, FWriting = false;
    bool FUp = false;
    bool FClosing = false;
};
