#include "Codec.h"
#include "ExpectedFrames.h"
#include "Frames.h"
#include "TClusterLink.h"
#include "TTestClient.h"

#include <asio/ip/tcp.hpp>
#include <asio/local/stream_protocol.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace {
const std::string kFont = "Arial|0|10|b";

// A child process; with `output`, its first line of standard output is read.
class TChild
{
public:
    TChild(const std::vector<std::string>& args, bool readLine)
    {
        int pipeFds[2] = {-1, -1};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (readLine) {
            EXPECT_EQ(pipe(pipeFds), 0);
            posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
            posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        } else {
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        }
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&FPid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        if (!readLine)
            return;
        close(pipeFds[1]);
        char c = 0;
        while (read(pipeFds[0], &c, 1) == 1 && c != '\n')
            FLine.push_back(c);
        FOut = pipeFds[0]; // kept open: the child must not get SIGPIPE on a later write
    }
    ~TChild()
    {
        Kill(SIGKILL);
        if (FOut >= 0)
            close(FOut);
    }
    void Kill(int signal)
    {
        if (FPid <= 0)
            return;
        kill(FPid, signal);
        waitpid(FPid, nullptr, 0);
        FPid = -1;
    }
    const std::string& Line() const { return FLine; }
    // Its exit status once it has ended by itself; -1 if it did not within the wait.
    int Wait(std::chrono::milliseconds wait)
    {
        for (auto left = wait; left > 0ms; left -= 10ms) {
            int status = 0;
            if (waitpid(FPid, &status, WNOHANG) == FPid) {
                FPid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }

private:
    pid_t FPid = -1;
    int FOut = -1;
    std::string FLine;
};

// Its own redis-server on a Unix socket in a temporary folder, and quillo-server nodes on
// 127.0.0.1, 127.0.0.2 and 127.0.0.3.
class TClusterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/quillo-cluster-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        FFolder = folder;
        FSocket = FFolder + "/redis.sock";
        FClusterAddress = "unix:" + FSocket;
        StartRedis();
    }

    void TearDown() override
    {
        FNodes.clear();
        FRedis.reset();
        std::filesystem::remove_all(FFolder);
    }

    void StartRedis(const std::vector<std::string>& extra = {})
    {
        std::vector<std::string> args = {REDIS_SERVER, "--port", "0",    "--unixsocket",
                                         FSocket,      "--save", "",     "--appendonly",
                                         "no",         "--dir",  FFolder};
        args.insert(args.end(), extra.begin(), extra.end());
        FRedis = std::make_unique<TChild>(args, false);
        for (int i = 0; i < 500; ++i) {
            asio::io_context io;
            asio::local::stream_protocol::socket probe(io);
            asio::error_code error;
            probe.connect(asio::local::stream_protocol::endpoint(FSocket), error);
            if (!error)
                return;
            std::this_thread::sleep_for(10ms);
        }
        FAIL() << "redis-server did not start";
    }

    // Node n (1 to 3) on 127.0.0.n; returns its port once it has joined the cluster.
    std::uint16_t StartNode(int n, std::uint16_t port = 0, bool named = true,
                            const std::vector<std::string>& extra = {})
    {
        auto node = std::make_unique<TChild>(NodeArgs(n, port, named, extra), true);
        const std::string line = node->Line();
        const std::size_t colon = line.rfind(':');
        EXPECT_NE(colon, std::string::npos) << line;
        FNodes.resize(std::max<std::size_t>(FNodes.size(), n + 1));
        FNodes[n] = std::move(node);
        FPorts.resize(std::max<std::size_t>(FPorts.size(), n + 1));
        FPorts[n] = static_cast<std::uint16_t>(std::stoi(line.substr(colon + 1)));
        return FPorts[n];
    }

    std::vector<std::string> NodeArgs(int n, std::uint16_t port, bool named,
                                      const std::vector<std::string>& extra) const
    {
        const std::string address = "127.0.0." + std::to_string(n);
        std::vector<std::string> args = {
            QUILLO_SERVER, "--listen", address + ":" + std::to_string(port), "--cluster", FClusterAddress,
            "--threads",   "2"};
        if (named)
            args.insert(args.end(), {"--node", "n" + std::to_string(n)});
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    std::string WriteFile(const std::string& name, const std::string& text) const
    {
        const std::string path = FFolder + "/" + name;
        std::ofstream(path) << text;
        return path;
    }

    // redis-cli's first line of answer.
    std::string Redis(std::vector<std::string> args) const
    {
        args.insert(args.begin(), {REDIS_CLI, "-s", FSocket});
        return TChild(args, true).Line();
    }

    // Ann on node 1 and Bob on node 2, once Ann's list holds them both.
    std::pair<std::unique_ptr<TTestClient>, std::unique_ptr<TTestClient>> AnnAndBob()
    {
        auto ann = Client(1);
        ann->Login("Ann");
        auto bob = Client(2);
        bob->Login("Bob");
        EXPECT_TRUE(ann->WaitFor(Frame(4, 9, User("Ann", "1") + RS + User("Bob", "2"))));
        return {std::move(ann), std::move(bob)};
    }

    std::unique_ptr<TTestClient> Client(int node)
    {
        return std::make_unique<TTestClient>("127.0.0." + std::to_string(node), FPorts[node]);
    }

    std::string FFolder;
    std::string FSocket;
    std::string FClusterAddress; // what the nodes are given; Redis' Unix socket unless a test says
    std::unique_ptr<TChild> FRedis;
    std::vector<std::unique_ptr<TChild>> FNodes;
    std::vector<std::uint16_t> FPorts;
};

std::size_t Count(const std::vector<std::string>& frames, const std::string& frame)
{
    return static_cast<std::size_t>(std::count(frames.begin(), frames.end(), frame));
}

TEST_F(TClusterTest, ThreeNodesActAsOneChannel)
{
    for (int n = 1; n <= 3; ++n)
        StartNode(n);
    auto ann = Client(1);
    EXPECT_EQ(ann->Login("Ann", "Hello!", "Bye!"),
              (std::vector<std::string>{kWelcome, kChannels, Frame(4, 9, User("Ann", "1")),
                                        ServerLine("Ann: Hello!")}));
    auto bob = Client(2);
    const std::string two = Frame(4, 9, User("Ann", "1") + RS + User("Bob", "2"));
    EXPECT_EQ(bob->Login("Bob", "", "Bye, Bob."),
              (std::vector<std::string>{kWelcome, kChannels, two, ServerLine("Bob entered the chat.")}));
    auto carl = Client(3);
    const std::string three = Frame(4, 9, User("Ann", "1") + RS + User("Bob", "2") + RS + User("Carl", "3"));
    EXPECT_EQ(carl->Login("Carl"),
              (std::vector<std::string>{kWelcome, kChannels, three, ServerLine("Carl: hi")}));
    for (TTestClient* client : {ann.get(), bob.get()})
        EXPECT_TRUE(client->WaitFor(three));

    // Lines of all kinds, in the sender's order, once at every client, the sender included.
    const std::vector<std::string> lines = {
        BuildLine(mkBasic, kFont, "Ann", "one"), BuildLine(mkWhisper, kFont, "Ann", "two"),
        BuildLine(mkThink, kFont, "Ann", "three"), BuildLine(mkShout, kFont, "Ann", "four")};
    const std::vector<std::string> relayed = {Frame(4, 1, kFont + GS + "Ann: one"), Frame(4, 2, "Ann: two"),
                                              Frame(4, 3, "Ann: three"), Frame(4, 4, "Ann: four")};
    for (const std::string& line : lines)
        ann->Send(line);
    for (TTestClient* client : {ann.get(), bob.get(), carl.get()}) {
        EXPECT_TRUE(client->WaitFor(relayed.back()));
        std::vector<std::string> got;
        for (const std::string& frame : client->Received())
            if (std::find(relayed.begin(), relayed.end(), frame) != relayed.end())
                got.push_back(frame);
        EXPECT_EQ(got, relayed);
    }
    // Requests, private messages, info and state cross nodes; the sender's Id is field 1.
    ann->Send(BuildPrivate("3", "psst"));
    EXPECT_TRUE(carl->WaitFor(Frame(4, 6, "1" + Rs + "psst")));
    carl->Send(BuildRequest("2"));
    EXPECT_TRUE(bob->WaitFor(Frame(4, 5, "3")));
    bob->Send(BuildStatus(usAway));
    bob->Send(BuildUserInfo("Bobby", "dog.gif"));
    for (TTestClient* client : {ann.get(), carl.get()}) {
        EXPECT_TRUE(client->WaitFor(Frame(4, 14, "2" + Rs + StatusToLetter(usAway))));
        EXPECT_TRUE(client->WaitFor(Frame(4, 13, "2" + Rs + "Bobby" + RS + "dog.gif")));
    }
    bob->Send(BuildLine(mkWhisper, kFont, "Bobby", "marker"));
    ann->Send(BuildPrivate("99", "nobody"));
    EXPECT_TRUE(ann->WaitFor(ServerLine("No user with the Id 99.")));

    // Leaving: the exit line once everywhere, and a list without the one who left.
    carl->Close();
    const std::string after = Frame(
        4, 9, User("Ann", "1") + RS + "Bobby" + GS + "2" + GS + "dog.gif" + GS + StatusToLetter(usAway));
    for (TTestClient* client : {ann.get(), bob.get()}) {
        EXPECT_TRUE(client->WaitFor(after));
        EXPECT_EQ(Count(client->Received(), ServerLine("Carl: bye")), 1u);
        EXPECT_EQ(Count(client->Received(), ServerLine("Bob entered the chat.")), 1u);
        EXPECT_EQ(Count(client->Received(), Frame(4, 2, "Bobby: marker")), 1u);
    }
}

TEST_F(TClusterTest, OnlyNodesWithThePasswordJoin)
{
    FRedis.reset();
    StartRedis({"--requirepass", "s3cret pass"});
    const std::string right = WriteFile("right", "s3cret pass\n");
    StartNode(1, 0, true, {"--cluster-password-file", right});
    StartNode(2, 0, true, {"--cluster-password-file", right});
    auto [ann, bob] = AnnAndBob();
    bob->Send(BuildLine(mkShout, kFont, "Bob", "hello"));
    EXPECT_TRUE(ann->WaitFor(Frame(4, 4, "Bob: hello")));

    // It never joins, so it never says it is ready: its port is chosen here.
    std::uint16_t port = 0;
    {
        asio::io_context io;
        asio::ip::tcp::acceptor probe(io, {asio::ip::make_address("127.0.0.3"), 0});
        port = probe.local_endpoint().port();
    }
    const std::string wrong = WriteFile("wrong", "guess\n");
    TChild intruder(NodeArgs(3, port, true, {"--cluster-password-file", wrong}), false);
    const std::string refused =
        Frame(20, 1, "The chat is out of reach for a moment: please try again shortly.");
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::unique_ptr<TTestClient> carl;
        for (int i = 0; i < 500 && !carl; ++i) {
            try {
                carl = std::make_unique<TTestClient>("127.0.0.3", port);
            } catch (const std::exception&) {
                std::this_thread::sleep_for(10ms);
            }
        }
        ASSERT_TRUE(carl);
        carl->Send(BuildLogin("Carl", "cat.gif", "hi", "bye"));
        EXPECT_EQ(carl->ReadFrame(), refused);
    }
    bob->Send(BuildLine(mkShout, kFont, "Bob", "still two"));
    EXPECT_TRUE(ann->WaitFor(Frame(4, 4, "Bob: still two")));
    EXPECT_EQ(Count(ann->Received(), ServerLine("Carl entered the chat.")), 0u);
}

TEST_F(TClusterTest, UnnamedNodesOnOnePortOfOneMachineAreApart)
{
    const std::uint16_t port = StartNode(1, 0, false);
    StartNode(2, port, false);
    auto [ann, bob] = AnnAndBob();
    bob->Send(BuildLine(mkShout, kFont, "Bob", "hello"));
    EXPECT_TRUE(ann->WaitFor(Frame(4, 4, "Bob: hello")));
}

TEST_F(TClusterTest, OneNickRaceHasOneWinner)
{
    for (int n = 1; n <= 3; ++n)
        StartNode(n);
    std::vector<std::unique_ptr<TTestClient>> clients;
    for (int i = 0; i < 30; ++i)
        clients.push_back(Client(1 + i % 3));
    const std::string login = BuildLogin("Racer", "cat.gif", "hi", "bye");
    for (auto& client : clients)
        client->Send(login);
    int won = 0, refused = 0;
    for (auto& client : clients) {
        const auto first = client->ReadFrame();
        ASSERT_TRUE(first);
        if (*first == kWelcome)
            ++won;
        else if (*first == Frame(20, 1, "The nick name is already in use: Racer"))
            ++refused;
    }
    EXPECT_EQ(won, 1);
    EXPECT_EQ(refused, 29);
}

TEST_F(TClusterTest, KilledNodeTakesOnlyItsUsers)
{
    StartNode(1);
    StartNode(2);
    auto [ann, bob] = AnnAndBob();
    FNodes[2]->Kill(SIGKILL);
    EXPECT_TRUE(ann->WaitFor(Frame(4, 9, User("Ann", "1")), 10s));
    EXPECT_EQ(Count(ann->Received(), ServerLine("Bob left the chat.")), 1u);
    // The node comes back under its name, its event numbers starting again, and the nick is free.
    StartNode(2);
    auto bob2 = Client(2);
    EXPECT_EQ(bob2->Login("Bob")[0], kWelcome);
    ann->Send(BuildLine(mkShout, kFont, "Ann", "welcome back"));
    EXPECT_TRUE(bob2->WaitFor(Frame(4, 4, "Ann: welcome back")));
    bob2->Send(BuildLine(mkShout, kFont, "Bob", "thanks"));
    EXPECT_TRUE(ann->WaitFor(Frame(4, 4, "Bob: thanks")));
    EXPECT_TRUE(ann->WaitFor(Frame(4, 9, User("Ann", "1") + RS + User("Bob", "3"))));
}

TEST_F(TClusterTest, NodeRestartedAtOnceDropsTheUsersOfItsLastRun)
{
    StartNode(1);
    StartNode(2);
    auto [ann, bob] = AnnAndBob();
    FNodes[2]->Kill(SIGKILL);
    StartNode(2); // its liveness key never runs out
    EXPECT_TRUE(ann->WaitFor(Frame(4, 9, User("Ann", "1")), 2s));
}

TEST_F(TClusterTest, DroppedSubscriberReadsTheRosterAnew)
{
    // Small events fit a subscriber's reply buffer; one past it is queued for the client, which
    // then goes over the hard limit at once, however fast the node reads.
    const std::string big = "X ghost 0 " + std::string(64 << 10, 'x');
    const std::string log = FFolder + "/redis.log";
    const struct
    {
        const char* Name;
        std::vector<std::string> RedisArgs;
        std::vector<std::string> Drop;
        bool CountInLog; // else the drop's answer is the number of clients dropped
    } cases[] = {
        {"killed as a pubsub client", {}, {"CLIENT", "KILL", "TYPE", "pubsub"}, false},
        {"past its output buffer limit",
         {"--client-output-buffer-limit", "pubsub 32kb 0 0", "--logfile", log},
         {"SPUBLISH", "quillo:{main}:events", big},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        FNodes.clear();
        FRedis.reset();
        StartRedis(c.RedisArgs);
        StartNode(1);
        StartNode(2);
        auto ann = Client(1);
        ann->Login("Ann");
        auto bob = Client(2);
        bob->Login("Bob");
        auto carl = Client(2);
        carl->Login("Carl");
        ASSERT_TRUE(
            ann->WaitFor(Frame(4, 9, User("Ann", "1") + RS + User("Bob", "2") + RS + User("Carl", "3"))));
        // The leave goes out while the subscribers are gone or coming back.
        const std::string dropped = Redis(c.Drop);
        carl->Close();
        if (c.CountInLog) {
            std::ifstream file(log);
            int count = 0;
            for (std::string line; std::getline(file, line);)
                count += line.find("output buffer limits") != std::string::npos;
            EXPECT_EQ(count, 2);
        } else {
            EXPECT_EQ(dropped, "2");
        }
        EXPECT_TRUE(ann->WaitFor(Frame(4, 9, User("Ann", "1") + RS + User("Bob", "2"))));
        // Bob's node lost its subscription too: lines cross again once it is back.
        bool crossed = false;
        for (int i = 0; i < 50 && !crossed; ++i) {
            bob->Send(BuildLine(mkShout, kFont, "Bob", "still here " + std::to_string(i)));
            crossed = ann->ReadUntil(4, 4, 200ms).has_value();
        }
        EXPECT_TRUE(crossed);
    }
}

TEST_F(TClusterTest, EventsGoOverTheShardedChannelOrThePlainOneWhereRedisHasNone)
{
    // Every other test reaches Redis over its Unix socket: here one case goes over TCP.
    std::uint16_t port = 0;
    {
        asio::io_context io;
        asio::ip::tcp::acceptor probe(io, {asio::ip::make_address("127.0.0.1"), 0});
        port = probe.local_endpoint().port();
    }
    const struct
    {
        const char* Name;
        std::vector<std::string> RedisArgs;
        std::string Address;     // the nodes', empty for the Unix socket
        const char* Subscribers; // the PUBSUB count the nodes' subscriptions show in
    } cases[] = {
        {"Redis 7, over TCP",
         {"--port", std::to_string(port), "--bind", "127.0.0.1"},
         "redis://127.0.0.1:" + std::to_string(port),
         "SHARDNUMSUB"},
        {"sharded commands renamed away",
         {"--rename-command", "SSUBSCRIBE", "", "--rename-command", "SPUBLISH", ""},
         "",
         "NUMSUB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        FNodes.clear();
        FRedis.reset();
        StartRedis(c.RedisArgs);
        FClusterAddress = c.Address.empty() ? "unix:" + FSocket : c.Address;
        StartNode(1);
        StartNode(2);
        EXPECT_EQ(Redis({"EVAL", "return redis.call('PUBSUB', ARGV[1], KEYS[1])[2]", "1",
                         "quillo:{main}:events", c.Subscribers}),
                  "2");
        // Published from a script (the join, the leave) and from the node (the line).
        auto [ann, bob] = AnnAndBob();
        bob->Send(BuildLine(mkShout, kFont, "Bob", "hello"));
        EXPECT_TRUE(ann->WaitFor(Frame(4, 4, "Bob: hello")));
        bob->Close();
        EXPECT_TRUE(ann->WaitFor(Frame(4, 9, User("Ann", "1"))));
    }
}

TEST_F(TClusterTest, ASkippedEventNumberMakesTheNodeReadTheRosterAnew)
{
    StartNode(1);
    auto ann = Client(1);
    ann->Login("Ann");
    const auto publish = [this](const std::string& message) {
        Redis({"SPUBLISH", "quillo:{main}:events", message});
    };
    // A user whom only the events announce (Redis' roster never held it).
    publish(std::string("J ghost 1 7") + GS + "Ghost" + GS + "cat.gif" + GS + StatusToLetter(usNormal) + GS +
            "ghost");
    ASSERT_TRUE(ann->WaitFor(Frame(4, 9, User("Ann", "1") + RS + User("Ghost", "7"))));
    // Its event 2 (say, its leave) never came: event 3 shows the gap, the roster is read again,
    // and the event that showed it is still handled, once.
    publish("F ghost 3 " + ServerLine("after the gap"));
    EXPECT_TRUE(ann->WaitFor(Frame(4, 9, User("Ann", "1"))));
    publish("F ghost 4 " + ServerLine("next"));
    EXPECT_TRUE(ann->WaitFor(ServerLine("next")));
    EXPECT_EQ(Count(ann->Received(), ServerLine("after the gap")), 1u);
}

// What another node relays goes to the clients as it is, so only one whole frame may pass: a
// broken one would run into the next frame a client gets.
TEST_F(TClusterTest, ARelayedFrameThatIsNotOneWholeFrameIsDropped)
{
    StartNode(1);
    auto ann = Client(1);
    ann->Login("Ann");
    const std::string line = ServerLine("broken");
    const std::string cases[] = {
        "F ghost 0 " + line.substr(0, line.size() - 1), // no end
        "F ghost 0 " + line + line,                     // two
        "F ghost 0 " + std::string(1, US),
        "T ghost 0 1 " + line.substr(0, line.size() - 1),
        "T ghost 0 1 " + line + line,
    };
    for (const std::string& message : cases)
        EXPECT_EQ(Redis({"SPUBLISH", "quillo:{main}:events", message}), "1");
    Redis({"SPUBLISH", "quillo:{main}:events", "T ghost 0 1 " + ServerLine("whole")});
    EXPECT_EQ(ann->ReadFrame(), ServerLine("whole"));
}

TEST_F(TClusterTest, ASecondLiveNodeOfOneNameIsRefused)
{
    StartNode(1);
    auto ann = Client(1);
    ann->Login("Ann");
    // The same name on another address: it waits for the name longer than a dead run's liveness
    // lasts, then gives up without ever being ready, and without touching node 1's users.
    TChild twin(NodeArgs(2, 0, false, {"--node", "n1"}), true);
    EXPECT_EQ(twin.Line(), "");
    EXPECT_EQ(twin.Wait(3s), 1);
    auto bob = Client(1);
    EXPECT_EQ(bob->Login("Bob")[2], Frame(4, 9, User("Ann", "1") + RS + User("Bob", "2")));
}

TEST_F(TClusterTest, CleanStopRemovesItsUsersAtOnce)
{
    StartNode(1);
    StartNode(2);
    auto [ann, bob] = AnnAndBob();
    FNodes[2]->Kill(SIGTERM);
    // Well before the liveness key would have run out.
    EXPECT_TRUE(ann->WaitFor(Frame(4, 9, User("Ann", "1")), 1500ms));
}

TEST_F(TClusterTest, RedisRestartMidTraffic)
{
    StartNode(1);
    StartNode(2);
    auto [ann, bob] = AnnAndBob();
    FRedis->Kill(SIGKILL);
    // Each node goes on serving its own users.
    bob->Send(BuildLine(mkShout, kFont, "Bob", "alone"));
    EXPECT_TRUE(bob->WaitFor(Frame(4, 4, "Bob: alone")));
    StartRedis(); // empty: the nodes must put their users back
    bool crossed = false;
    for (int i = 0; i < 50 && !crossed; ++i) {
        bob->Send(BuildLine(mkShout, kFont, "Bob", "back " + std::to_string(i)));
        crossed = ann->ReadUntil(4, 4, 200ms).has_value();
    }
    EXPECT_TRUE(crossed);
    // A newcomer sees both, with an Id past theirs.
    StartNode(3);
    auto carl = Client(3);
    const auto frames = carl->Login("Carl");
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[2], Frame(4, 9, User("Ann", "1") + RS + User("Bob", "2") + RS + User("Carl", "3")));
}

TEST_F(TClusterTest, ACrowdJoiningOverThreeNodesEndsWithTheWholeListEverywhere)
{
    for (int n = 1; n <= 3; ++n)
        StartNode(n);
    constexpr int kPerNode = 40;
    std::vector<std::unique_ptr<TTestClient>> clients;
    for (int i = 0; i < 3 * kPerNode; ++i) {
        clients.push_back(Client(1 + i % 3));
        // 'u', not "u": GCC 12 -O3 warns falsely (-Wrestrict, its bug 105651) on a literal + a temporary.
        clients.back()->Send(BuildLogin('u' + std::to_string(i), "cat.gif", "", ""));
    }
    const auto users = [](const std::string& frame) {
        return frame.starts_with(std::string{4, 9}) ? std::count(frame.begin(), frame.end(), RS) + 1 : 0;
    };
    for (std::size_t i = 0; i < clients.size(); ++i) {
        SCOPED_TRACE(i);
        TTestClient& client = *clients[i];
        // The first list already holds the newcomer, and comes before anything the chat says.
        const auto first = client.ReadUntil(4, 9);
        ASSERT_TRUE(first);
        const auto frames = client.Received();
        ASSERT_EQ(frames.size(), 3u);
        EXPECT_NE(first->find("u" + std::to_string(i) + GS), std::string::npos);
        // However the joins were coalesced, the last list holds everybody.
        std::string last = *first;
        while (users(last) < 3 * kPerNode) {
            const auto next = client.ReadUntil(4, 9);
            ASSERT_TRUE(next) << users(last) << " users in the last list";
            EXPECT_GE(users(*next), users(last)) << "a list older than one already sent";
            last = *next;
        }
    }
}

TEST_F(TClusterTest, AStopWhileTheLivenessRefreshIsDueLetsTheLoopEnd)
{
    // The link on a loop of the test's own: a refresh that had come due when the stop was handled
    // kept re-arming itself, so the loop, and a stopping node, never ran out of work.
    struct TQuietChannel : IClusterChannel
    {
        void ClusterFrame(const TSharedFrame&) override {}
        void ClusterDeliver(const std::string&, const TSharedFrame&) override {}
        void ClusterJoined(TClusterUser) override {}
        void ClusterLeft(const std::string&) override {}
        void ClusterNodeGone(const std::string&) override {}
        void ClusterRoster(std::vector<TClusterUser>) override {}
        std::vector<std::pair<TClusterUser, std::string>> ClusterLocalUsers() override { return {}; }
    } channel;
    asio::io_context io;
    TClusterLink link(io, channel, "unix:" + FSocket, "n1");
    bool ready = false;
    link.OnReady = [&ready] { ready = true; };
    link.Start();
    for (int i = 0; i < 500 && !ready; ++i)
        io.run_one_for(10ms);
    ASSERT_TRUE(ready);
    // The loop is held past the refresh period, then asked to stop: the due refresh completes
    // in the same turn as the stop, after it.
    asio::post(io, [&] {
        std::this_thread::sleep_for(1200ms);
        asio::post(io, [&] { link.Stop([] {}); });
    });
    io.run_for(5s);
    EXPECT_TRUE(io.stopped()) << "the loop still had work 5 s after the stop";
}
} // namespace
