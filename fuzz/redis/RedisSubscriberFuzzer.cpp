// The Redis subscriber against a fake Redis on a Unix socket that plays the input's bytes as Redis'
// side, in a few writes the input cuts, the subscriber's loop run dry between them. The callbacks
// must come in an order a cluster link can rely on, the commands sent must be the ones a subscriber
// sends, and once closed and destroyed the subscriber must leave no handler on the loop.
//
// Input: one byte of flags, three chunk lengths, then Redis' bytes (the last chunk takes the rest).
//   bit 0   with a password (AUTH goes first)
//   bit 1-2 the handler closes the subscriber on that message (1 to 3; 0: never)
//   bit 3   the fake hangs up after its last write: the subscriber must then report the loss
#include "FuzzCheck.h"
#include "TRedisSubscriber.h"

#include <asio/io_context.hpp>
#include <asio/local/stream_protocol.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {
// Spinning this long means the subscriber keeps posting work to itself.
constexpr int kMaxTurns = 10000;
// Idle waits of a millisecond for a loss the subscriber must see; it takes one turn in practice.
constexpr int kMaxIdleWaits = 500;
constexpr std::string_view kPassword = "pw";
constexpr std::string_view kChannel = "ch";

std::string Command(std::string_view verb, std::string_view arg)
{
    auto bulk = [](std::string_view text) {
        return "$" + std::to_string(text.size()) + "\r\n" + std::string(text) + "\r\n";
    };
    return "*2\r\n" + bulk(verb) + bulk(arg);
}

struct TFakeRedis
{
    TFakeRedis()
    {
        std::signal(SIGPIPE, SIG_IGN);
        char folder[] = "/tmp/quillo-fuzz-redis-XXXXXX";
        Check(mkdtemp(folder) != nullptr);
        Folder = folder;
        Path = Folder + "/redis.sock";
        Acceptor.emplace(Io, asio::local::stream_protocol::endpoint(Path));
    }
    ~TFakeRedis()
    {
        Acceptor.reset();
        std::error_code ignored;
        std::filesystem::remove_all(Folder, ignored);
    }
    TFakeRedis(const TFakeRedis&) = delete;
    TFakeRedis& operator=(const TFakeRedis&) = delete;

    asio::io_context Io{1};
    std::string Folder;
    std::string Path;
    std::optional<asio::local::stream_protocol::acceptor> Acceptor;
};

TFakeRedis& Fake()
{
    static TFakeRedis fake;
    return fake;
}

// One input's run: the fake's end of the connection and what the subscriber has reported.
struct TRun
{
    TRun(TFakeRedis& fake, std::string_view input) : Fake(fake), Input(input) {}

    TFakeRedis& Fake;
    std::string_view Input;
    std::optional<asio::local::stream_protocol::socket> Peer;
    std::string Received; // what the subscriber sent
    bool Up = false;
    bool Subscribed = false;
    bool Refused = false;
    bool Down = false;
    bool Closed = false; // by the handler or at the end
    int Messages = 0;

    // Runs what is ready and reads what the subscriber wrote; false when nothing happened.
    bool Turn()
    {
        if (Fake.Io.stopped())
            Fake.Io.restart();
        bool busy = Fake.Io.poll() > 0;
        if (Peer) {
            char buffer[4096];
            asio::error_code error;
            for (std::size_t got; (got = Peer->read_some(asio::buffer(buffer), error)) > 0;) {
                Received.append(buffer, got);
                busy = true;
            }
        }
        return busy;
    }

    void Settle()
    {
        for (int turns = 0; Turn();)
            Check(++turns < kMaxTurns);
    }

    // False once the subscriber's end is gone.
    bool Write(std::string_view bytes)
    {
        for (int turns = 0; !bytes.empty();) {
            asio::error_code error;
            const std::size_t put = Peer->write_some(asio::buffer(bytes.data(), bytes.size()), error);
            bytes.remove_prefix(put);
            if (error == asio::error::would_block) {
                if (!Turn())
                    Check(++turns < kMaxTurns);
            } else if (error) {
                return false;
            }
        }
        Settle();
        return true;
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFakeRedis& fake = Fake();
    const auto byte = [&](std::size_t i) { return i < size ? data[i] : std::uint8_t(0); };
    const std::uint8_t flags = byte(0);
    const bool password = flags & 1;
    const int closeOn = (flags >> 1) & 3;
    const bool hangUp = flags & 8;
    const std::size_t cuts[] = {byte(1), byte(2), byte(3)};
    const std::string_view input(reinterpret_cast<const char*>(data) + std::min<std::size_t>(size, 4),
                                 size - std::min<std::size_t>(size, 4));

    TRun run(fake, input);
    auto subscriber = std::make_unique<TRedisSubscriber>(fake.Io, "unix:" + fake.Path,
                                                         std::string(password ? kPassword : ""));
    subscriber->OnUp = [&] {
        Check(!run.Up && !run.Down && !run.Closed);
        run.Up = true;
        subscriber->Subscribe(std::string(kChannel));
    };
    subscriber->OnDown = [&] {
        Check(!run.Down && !run.Closed);
        Check(!subscriber->Up());
        run.Down = true;
    };
    subscriber->OnRefused = [&](const std::string&) {
        Check(password && !run.Up && !run.Refused && !run.Down && !run.Closed);
        run.Refused = true;
    };
    subscriber->OnSubscribeRefused = [&](const std::string&) {
        Check(run.Up && !run.Subscribed && !run.Refused && !run.Down && !run.Closed);
        run.Refused = true;
    };
    subscriber->OnSubscribed = [&] {
        Check(run.Up && !run.Subscribed && !run.Down && !run.Closed);
        run.Subscribed = true;
    };
    subscriber->OnMessage = [&](std::string_view payload) {
        Check(run.Subscribed && !run.Down && !run.Closed);
        // The payload is the input's bytes, not a copy gone stale or a neighbour's.
        Check(run.Input.find(payload) != std::string_view::npos);
        if (++run.Messages == closeOn) {
            subscriber->Close();
            run.Closed = true;
        }
    };

    Check(subscriber->Open());
    fake.Acceptor->async_accept(
        [&](const asio::error_code& error, asio::local::stream_protocol::socket peer) {
            Check(!error);
            peer.non_blocking(true);
            run.Peer.emplace(std::move(peer));
        });
    for (int turns = 0; !run.Peer;)
        if (!run.Turn())
            Check(++turns < kMaxTurns);
    run.Settle();

    std::string_view rest = input;
    bool open = true;
    for (std::size_t cut : cuts) {
        const std::string_view chunk = rest.substr(0, cut);
        rest.remove_prefix(chunk.size());
        if (open && !chunk.empty())
            open = run.Write(chunk);
    }
    if (open && !rest.empty())
        open = run.Write(rest);

    if (hangUp) {
        run.Peer->close();
        for (int idle = 0; !run.Down && !run.Closed;) {
            if (!run.Turn()) {
                Check(++idle < kMaxIdleWaits);
                fake.Io.run_one_for(std::chrono::milliseconds(1));
            }
        }
    }
    // A refusal is followed by the loss.
    if (run.Refused)
        Check(run.Down);

    // Only the commands a subscriber sends, in their order: AUTH first when it has a password, then
    // SSUBSCRIBE, then SUBSCRIBE if Redis did not know SSUBSCRIBE.
    const std::string expected = (password ? Command("AUTH", kPassword) : "") +
                                 Command("SSUBSCRIBE", kChannel) + Command("SUBSCRIBE", kChannel);
    Check(expected.starts_with(run.Received));
    Check(subscriber->Up() == (run.Up && !run.Down && !run.Closed));

    subscriber->Close();
    run.Closed = true;
    subscriber.reset();
    run.Settle();
    // Nothing of the subscriber may stay waiting on the loop: no read, no posted callback.
    Check(fake.Io.stopped());
    return 0;
}
