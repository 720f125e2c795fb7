/*
 * Drives a hiredis asynchronous context from an Asio loop. hiredis asks for socket readiness
 * through the hooks that Open installs, single-shot waits on a stream descriptor answer it, and
 * each completed wait hands control back to hiredis, which then runs the reply and connection
 * callbacks. Owner callbacks for connection state are posted to the loop instead of being called
 * from inside hiredis, while reply handlers run directly in its callback. The shared generation
 * counter and alive flag let queued work notice that the socket or the whole object has gone.
 */
#include "TRedisConnection.h"

#include <asio/post.hpp>

#include <charconv>
#include <hiredis/async.h>
#include <hiredis/hiredis.h>

TRedisConnection::TRedisConnection(asio::io_context& io, std::string address, std::string password)
    : FIo(io), FAddress(std::move(address)), FPassword(std::move(password))
{
}

TRedisConnection::~TRedisConnection()
{
    Close();
    ++*FGeneration;
    *FAlive = false;
}

bool TRedisConnection::Open()
{
    if (FContext)
        return true;
    redisAsyncContext* context = nullptr;
    if (FAddress.starts_with("unix:")) {
        context = redisAsyncConnectUnix(FAddress.substr(5).c_str());
    } else {
        // The last colon splits the address, so a host may contain colons itself: "cache:6379"
        // gives host "cache" and port 6379.
        const std::size_t colon = FAddress.rfind(':');
        int port = 0;
        const std::string port_text = colon == std::string::npos ? "" : FAddress.substr(colon + 1);
        std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
        context = redisAsyncConnect(FAddress.substr(0, colon).c_str(), port);
    }
    if (!context)
        return false;
    // hiredis can return a context that has already failed. It is freed before the hooks and
    // callbacks are set, so false is the only report and OnDown stays silent.
    if (context->err) {
        redisAsyncFree(context);
        return false;
    }
    FContext = context;
    context->data = this;
    FSocket = std::make_unique<asio::posix::stream_descriptor>(FIo, context->c.fd);
    context->ev.data = this;
    context->ev.addRead = AddRead;
    context->ev.delRead = DelRead;
    context->ev.addWrite = AddWrite;
    context->ev.delWrite = DelWrite;
    context->ev.cleanup = Cleanup;
    // Setting the connect callback asks for the first write readiness: the hooks must be in place.
    redisAsyncSetDisconnectCallback(context, Disconnected);
    redisAsyncSetConnectCallback(context, Connected);
    // Queued before anything else can be, so it is the first command on the wire.
    if (!FPassword.empty())
        Send({"AUTH", FPassword}, Authed, nullptr);
    return true;
}

void TRedisConnection::Close()
{
    if (!FContext)
        return;
    // redisAsyncFree runs the pending callbacks before it returns. While this flag is set, Replied
    // frees its handler without calling it, Authed does nothing and Lost posts no OnDown.
    FClosing = true;
    redisAsyncContext* context = FContext;
    redisAsyncFree(context);
    FContext = nullptr;
    FUp = false;
    FClosing = false;
}

void TRedisConnection::Send(const std::vector<std::string>& args,
                            void (*callback)(redisAsyncContext*, void*, void*), void* data)
{
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    for (const std::string& arg : args) {
        argv.push_back(arg.data());
        lengths.push_back(arg.size());
    }
    // hiredis formats the command into its own buffer during the call, so the pointers into `args`
    // need to live no longer than that. Once it accepts the command, Replied owns `data`; on
    // refusal no callback will come and ownership falls back to this method. AUTH passes no data,
    // so there is nothing to reclaim.
    if (redisAsyncCommandArgv(FContext, callback, data, static_cast<int>(argv.size()), argv.data(),
                              lengths.data()) == REDIS_OK ||
        callback != Replied)
        return;
    // Refused while hiredis tears the connection down: answered as lost, like the commands before it.
    std::unique_ptr<TReplyHandler> done(static_cast<TReplyHandler*>(data));
    if (*done)
        asio::post(FIo, [done = std::move(*done)] { done(nullptr); });
}

void TRedisConnection::Command(const std::vector<std::string>& args, TReplyHandler done)
{
    if (!FContext) {
        // Answered later, like any reply, so a caller never runs inside its own call.
        if (done)
            asio::post(FIo, [done = std::move(done)] { done(nullptr); });
        return;
    }
    // The handler travels through hiredis as a raw pointer, to be taken back by Replied, or by
    // Send on refusal.
    Send(args, Replied, new TReplyHandler(std::move(done)));
}

void TRedisConnection::Replied(redisAsyncContext* context, void* reply, void* handler)
{
    // Takes ownership first, so the handler is freed even when it is empty or the connection is
    // closing. The reply belongs to hiredis, which frees it after this returns: a handler must
    // copy what it wants to keep.
    std::unique_ptr<TReplyHandler> done(static_cast<TReplyHandler*>(handler));
    auto* self = static_cast<TRedisConnection*>(context->data);
    if (*done && self && !self->FClosing)
        (*done)(static_cast<redisReply*>(reply));
}

void TRedisConnection::Connected(const redisAsyncContext* context, int status)
{
    auto* self = static_cast<TRedisConnection*>(context->data);
    if (!self)
        return;
    // hiredis disposes of a context that failed to connect, so Lost only forgets the pointer.
    if (status != REDIS_OK)
        return self->Lost();
    if (self->FPassword.empty())
        self->MarkUp();
}

void TRedisConnection::Authed(redisAsyncContext* context, void* reply, void*)
{
    auto* self = static_cast<TRedisConnection*>(context->data);
    auto* answer = static_cast<redisReply*>(reply);
    // A null answer means the connection went away before Redis replied; that is not a refusal.
    if (!answer || !self || self->FClosing)
        return;
    if (answer->type != REDIS_REPLY_ERROR)
        return self->MarkUp();
    // The text is copied because the reply dies with this callback. Posting before the disconnect
    // puts OnRefused ahead of the OnDown that Lost posts.
    if (self->OnRefused)
        asio::post(self->FIo, [self, alive = self->FAlive, text = std::string(answer->str, answer->len)] {
            if (*alive && self->OnRefused)
                self->OnRefused(text);
        });
    // Deferred by hiredis until this callback returns; Disconnected then reports it as lost.
    redisAsyncDisconnect(context);
}

void TRedisConnection::MarkUp()
{
    FUp = true;
    if (OnUp)
        asio::post(FIo, [this, alive = FAlive] {
            // The connection may be lost between the post and this call, so FUp is checked again.
            if (*alive && FUp && OnUp)
                OnUp();
        });
}

void TRedisConnection::Disconnected(const redisAsyncContext* context, int)
{
    if (auto* self = static_cast<TRedisConnection*>(context->data))
        self->Lost();
}

void TRedisConnection::Lost()
{
    // Makes a repeated report harmless: only the call that finds a context posts OnDown.
    const bool wasOpen = FContext != nullptr;
    FContext = nullptr;
    FUp = false;
    if (!wasOpen || FClosing || !OnDown)
        return;
    // After hiredis has finished with the context: the handler may open a new one.
    asio::post(FIo, [this, alive = FAlive] {
        if (*alive && OnDown)
            OnDown();
    });
}

void TRedisConnection::AddRead(void* self)
{
    auto* connection = static_cast<TRedisConnection*>(self);
    connection->FWantRead = true;
    connection->WaitRead();
}

void TRedisConnection::DelRead(void* self)
{
    // The wait under way is not cancelled. It finds the flag cleared and does nothing, or serves a
    // later AddRead if that comes first.
    static_cast<TRedisConnection*>(self)->FWantRead = false;
}

void TRedisConnection::AddWrite(void* self)
{
    auto* connection = static_cast<TRedisConnection*>(self);
    connection->FWantWrite = true;
    connection->WaitWrite();
}

void TRedisConnection::DelWrite(void* self)
{
    static_cast<TRedisConnection*>(self)->FWantWrite = false;
}

void TRedisConnection::Cleanup(void* self)
{
    auto* connection = static_cast<TRedisConnection*>(self);
    connection->FWantRead = connection->FWantWrite = false;
    connection->FReading = connection->FWriting = false;
    // A wait begun at generation 0 finds 1 here and returns before it can clear FReading or
    // FWriting for a newer connection.
    ++*connection->FGeneration;
    if (connection->FSocket) {
        // hiredis closes the descriptor itself.
        connection->FSocket->release();
        connection->FSocket.reset();
    }
}

void TRedisConnection::WaitRead()
{
    if (FReading || !FSocket)
        return;
    FReading = true;
    FSocket->async_wait(asio::posix::stream_descriptor::wait_read,
                        [this, gen = FGeneration, expected = *FGeneration](const asio::error_code& error) {
                            // Must come before any member is touched, as the object may be gone;
                            // the captured pointer keeps the counter itself alive.
                            if (*gen != expected)
                                return;
                            // Cleared before hiredis runs, so an AddRead made from inside it can
                            // start the next wait; the WaitRead below then returns at once.
                            FReading = false;
                            if (error || !FContext || !FWantRead)
                                return;
                            redisAsyncHandleRead(FContext);
                            // Handling the read can free the context or run a handler that closes
                            // the connection, so the generation is compared again first.
                            if (*gen == expected && FContext && FWantRead)
                                WaitRead();
                        });
}

void TRedisConnection::WaitWrite()
{
    if (FWriting || !FSocket)
        return;
    FWriting = true;
    FSocket->async_wait(asio::posix::stream_descriptor::wait_write,
                        [this, gen = FGeneration, expected = *FGeneration](const asio::error_code& error) {
                            if (*gen != expected)
                                return;
                            FWriting = false;
                            if (error || !FContext || !FWantWrite)
                                return;
                            redisAsyncHandleWrite(FContext);
                            // hiredis calls DelWrite once its output buffer is empty, which ends
                            // the waiting; a socket that stays writable would otherwise wake the
                            // loop endlessly.
                            if (*gen == expected && FContext && FWantWrite)
                                WaitWrite();
                        });
}
