/*
 * Plays scripted Redis conversations to a real TRedisSubscriber over a Unix socket and checks
 * which events it raises and in what order. A case pairs the bytes the fake must receive with the
 * replies it then writes; the RESP helpers build both. Run starts the fake on its own thread,
 * drives the subscriber's io_context on the test thread and logs the callbacks as text. The log is
 * compared whole, so an extra, absent or reordered event fails the case.
 */
#include "TRedisSubscriber.h"

#include <asio/local/stream_protocol.hpp>
#include <asio/write.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
using namespace std::chrono_literals;

// RESP as Redis writes it.
std::string Bulk(std::string_view text)
{
    // The length is in bytes and nothing is escaped, so NULs and line breaks in the text pass
    // through: "hello" becomes $5\r\nhello\r\n.
    return "$" + std::to_string(text.size()) + "\r\n" + std::string(text) + "\r\n";
}

// Items must be encoded already, which lets a case mix bulk strings with an integer such as
// ":1\r\n" or a nil "$-1\r\n", or give fewer elements than a real message has.
std::string Array(std::initializer_list<std::string> items)
{
    std::string out = "*" + std::to_string(items.size()) + "\r\n";
    for (const std::string& item : items)
        out += item;
    return out;
}

// Unlike Array, takes plain words and encodes each one as a bulk string, the form in which a
// client sends its commands.
std::string Command(std::initializer_list<std::string_view> args)
{
    std::string out = "*" + std::to_string(args.size()) + "\r\n";
    for (std::string_view arg : args)
        out += Bulk(arg);
    return out;
}

std::string Push(std::string_view kind, std::string_view channel, std::string_view payload)
{
    return Array({Bulk(kind), Bulk(channel), Bulk(payload)});
}

// On the wire this is *2\r\n$10\r\nSSUBSCRIBE\r\n$2\r\nch\r\n, 29 bytes. The fake compares bytes,
// so even a change of letter case in the command counts as unexpected.
const std::string kSharded = Command({"SSUBSCRIBE", "ch"});
const std::string kShardedDone = Array({Bulk("ssubscribe"), Bulk("ch"), ":1\r\n"});

// The fake waits for `Expect`, then writes each of `Replies` by itself, a moment apart.
struct TStep
{
    std::string Expect;
    std::vector<std::string> Replies;
};

// A Redis of one connection on a Unix socket, playing its steps on a thread of its own; then it
// hangs up (`hangUp`) or waits for the client to.
class TFakeRedis
{
public:
    // The acceptor is bound and listening once constructed, so a client may connect before the
    // thread reaches accept. Binding fails if the path already exists.
    TFakeRedis(const std::string& path, std::vector<TStep> steps, bool hangUp)
        : FAcceptor(FIo, asio::local::stream_protocol::endpoint(path)),
          FThread([this, steps = std::move(steps), hangUp] { Serve(steps, hangUp); })
    {
    }
    ~TFakeRedis() { FThread.join(); }
    // What came instead of an expected command, if anything did.
    const std::string& Unexpected() const { return FUnexpected; }

private:
    // Runs on FThread with blocking calls alone, so FIo needs no run loop.
    void Serve(const std::vector<TStep>& steps, bool hangUp)
    {
        asio::local::stream_protocol::socket socket(FIo);
        FAcceptor.accept(socket);
        asio::error_code error;
        std::string received;
        char buffer[4096];
        for (const TStep& step : steps) {
            // One read may bring less or more than a command. Reading goes on until enough bytes
            // are there, and what follows the match stays in `received` for the next step.
            while (!error && received.size() < step.Expect.size())
                received.append(buffer, socket.read_some(asio::buffer(buffer), error));
            if (!received.starts_with(step.Expect)) {
                // Returning destroys the socket, so after a wrong command the client sees the
                // connection close.
                FUnexpected = received;
                return;
            }
            received.erase(0, step.Expect.size());
            for (const std::string& reply : step.Replies) {
                asio::write(socket, asio::buffer(reply), error);
                // The pause makes it likely that the client reads each reply separately instead of
                // several joined together.
                std::this_thread::sleep_for(2ms);
            }
        }
        if (hangUp)
            return;
        // Holds the connection open and discards input. A "down" in a case without HangUp
        // therefore comes from the subscriber's own decision, not from the peer closing.
        while (!error)
            socket.read_some(asio::buffer(buffer), error);
    }

    asio::io_context FIo;
    asio::local::stream_protocol::acceptor FAcceptor;
    std::string FUnexpected;
    // Declared last so that the members Serve uses are constructed before the thread starts.
    std::thread FThread;
};

// Splits a text into one-byte replies, so that Serve writes it a byte at a time.
std::vector<std::string> Bytes(const std::string& text)
{
    std::vector<std::string> bytes;
    for (char c : text)
        bytes.emplace_back(1, c);
    return bytes;
}

struct TCase
{
    const char* Name;
    std::string Password;
    std::vector<TStep> Steps;
    // Both the exact log expected and, by its size, the sign for Run to stop waiting.
    std::vector<std::string> Events;
    // What PublishCommand() must return at the end; it differs from the default once the
    // subscriber has fallen back to plain SUBSCRIBE.
    std::string Verb = "SPUBLISH";
    bool HangUp = false;
    bool CloseOnMessage = false;
};

class TRedisSubscriberTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the unique name over the X's, so this must be a writable array, not a
        // pointer to a literal.
        char folder[] = "/tmp/quillo-subscriber-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        FFolder = folder;
    }
    void TearDown() override { std::filesystem::remove_all(FFolder); }

    void Run(const TCase& c)
    {
        SCOPED_TRACE(c.Name);
        const std::string path = FFolder + "/redis.sock";
        // The cases of one test share the folder, and a socket file outlives its acceptor; left
        // there, it would make the next bind fail.
        std::filesystem::remove(path);
        TFakeRedis redis(path, c.Steps, c.HangUp);
        asio::io_context io;
        std::vector<std::string> events;
        // Declared after `io` and `events`, which its handlers and constructor refer to, and after
        // `redis`, so it is destroyed before the fake's destructor joins the thread.
        TRedisSubscriber subscriber(io, "unix:" + path, c.Password);
        subscriber.OnUp = [&] {
            events.push_back("up");
            subscriber.Subscribe("ch");
        };
        subscriber.OnDown = [&] { events.push_back("down"); };
        subscriber.OnRefused = [&](const std::string& text) { events.push_back("refused " + text); };
        subscriber.OnSubscribeRefused = [&](const std::string& text) {
            events.push_back("subscription refused " + text);
        };
        subscriber.OnSubscribed = [&] { events.push_back("subscribed"); };
        subscriber.OnMessage = [&](std::string_view text) {
            events.push_back("message " + std::string(text));
            if (c.CloseOnMessage)
                subscriber.Close();
        };
        ASSERT_TRUE(subscriber.Open());
        // Stops as soon as enough events are logged, or after 2 s. One handler may log several, as
        // with two messages in one read, hence the comparison by size.
        for (auto until = std::chrono::steady_clock::now() + 2s;
             events.size() < c.Events.size() && std::chrono::steady_clock::now() < until;)
            io.run_one_for(10ms);
        // Long enough for anything that should not come: a second loss, a message after a close.
        io.run_for(50ms);
        EXPECT_EQ(events, c.Events);
        EXPECT_EQ(subscriber.PublishCommand(), c.Verb);
        subscriber.Close();
        EXPECT_EQ(redis.Unexpected(), "");
    }

    std::string FFolder;
};

TEST_F(TRedisSubscriberTest, SubscribesShardedOrPlainAndPassesMessagesOn)
{
    const std::string hello = Push("smessage", "ch", "hello");
    // The byte-at-a-time case makes 70 writes, 33 for the confirmation and 37 for the message, so
    // it takes at least 140 ms of the 2 s in Run. In the last case the explicit length 5 keeps the
    // bytes after the NUL, which a plain literal would lose.
    const TCase cases[] = {
        {"sharded", "", {{kSharded, {kShardedDone, hello}}}, {"up", "subscribed", "message hello"}},
        {"no SSUBSCRIBE: plain, published with PUBLISH",
         "",
         {{kSharded, {"-ERR unknown command 'SSUBSCRIBE', with args beginning with: 'ch' \r\n"}},
          {Command({"SUBSCRIBE", "ch"}),
           {Array({Bulk("subscribe"), Bulk("ch"), ":1\r\n"}), Push("message", "ch", "hello")}}},
         {"up", "subscribed", "message hello"},
         "PUBLISH"},
        {"password taken first",
         "pw",
         {{Command({"AUTH", "pw"}), {"+OK\r\n"}}, {kSharded, {kShardedDone}}},
         {"up", "subscribed"}},
        {"a message a byte at a time",
         "",
         {{kSharded, Bytes(kShardedDone + hello)}},
         {"up", "subscribed", "message hello"}},
        {"two messages in one write",
         "",
         {{kSharded, {kShardedDone + Push("smessage", "ch", "one") + Push("smessage", "ch", "two")}}},
         {"up", "subscribed", "message one", "message two"}},
        {"any bytes in a message",
         "",
         {{kSharded, {kShardedDone, Push("smessage", "ch", std::string("a\0\r\nb", 5))}}},
         {"up", "subscribed", "message " + std::string("a\0\r\nb", 5)}},
    };
    for (const TCase& c : cases)
        Run(c);
}

TEST_F(TRedisSubscriberTest, RefusalsAndRepliesASubscriberDoesNotExpectLoseTheConnection)
{
    const std::vector<std::string> lost = {"up", "subscribed", "down"};
    // A refused password gives no "up", and an error other than an unknown command gives no second
    // try with SUBSCRIBE. In the last case the payload announces twice kMaxReplySize but only
    // kMaxReplySize bytes of it come: with the header the bound is passed while the reply is still
    // incomplete.
    const TCase cases[] = {
        {"password refused",
         "pw",
         {{Command({"AUTH", "pw"}), {"-WRONGPASS invalid username-password pair\r\n"}}},
         {"refused WRONGPASS invalid username-password pair", "down"}},
        {"subscription refused for another reason",
         "",
         {{kSharded, {"-MOVED 1234 10.0.0.2:6379\r\n"}}},
         {"up", "subscription refused MOVED 1234 10.0.0.2:6379", "down"}},
        {"closed", "", {{kSharded, {kShardedDone}}}, lost, "SPUBLISH", true},
        {"closed in the middle of a message",
         "",
         {{kSharded, {kShardedDone, "*3\r\n$8\r\nsmess"}}},
         lost,
         "SPUBLISH",
         true},
        {"a message of two elements",
         "",
         {{kSharded, {kShardedDone, Array({Bulk("smessage"), Bulk("ch")})}}},
         lost},
        {"a plain message on a sharded subscription",
         "",
         {{kSharded, {kShardedDone, Push("message", "ch", "x")}}},
         lost},
        {"another channel's message", "", {{kSharded, {kShardedDone, Push("smessage", "other", "x")}}}, lost},
        {"a nil payload",
         "",
         {{kSharded, {kShardedDone, Array({Bulk("smessage"), Bulk("ch"), "$-1\r\n"})}}},
         lost},
        {"an integer", "", {{kSharded, {kShardedDone, ":1\r\n"}}}, lost},
        {"unsubscribed as the slot moved",
         "",
         {{kSharded, {kShardedDone, Array({Bulk("sunsubscribe"), Bulk("ch"), ":0\r\n"})}}},
         lost},
        {"not RESP", "", {{kSharded, {kShardedDone, "!boom\r\n"}}}, lost},
        // Lost at the count, before the element table is allocated: no more bytes come.
        {"an array longer than a subscriber takes", "", {{kSharded, {kShardedDone, "*2000000\r\n"}}}, lost},
        {"a reply unfinished past the bound",
         "",
         {{kSharded,
           {kShardedDone, "*3\r\n$8\r\nsmessage\r\n$2\r\nch\r\n$" +
                              std::to_string(2 * TRedisSubscriber::kMaxReplySize) + "\r\n" +
                              std::string(TRedisSubscriber::kMaxReplySize, 'x')}}},
         lost},
    };
    for (const TCase& c : cases)
        Run(c);
}

TEST_F(TRedisSubscriberTest, AHandlerThatClosesStopsTheRestOfTheRead)
{
    // The second message came in the same read; nothing of it may reach the closed subscriber.
    TCase c{"closed by the handler",
            "",
            {{kSharded, {kShardedDone + Push("smessage", "ch", "one") + Push("smessage", "ch", "two")}}},
            {"up", "subscribed", "message one"}};
    // The expected log ends without "down": closing from a handler is not reported as a loss, and
    // Run's extra 50 ms would show one.
    c.CloseOnMessage = true;
    Run(c);
}
} // namespace
