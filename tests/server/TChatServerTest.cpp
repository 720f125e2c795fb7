#include "Codec.h"
#include "ExpectedFrames.h"
#include "Frames.h"
#include "TServerHarness.h"
#include "TTestClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <thread>

namespace {
std::string Error(const std::string& text)
{
    return Frame(20, 1, text);
}

const std::string kFont = "Arial|0|10|b";

// Each runs with short frames copied together for a write (the parameter: the loop's bound of
// copies), and again with every frame written from its shared buffer, as past that bound.
class TChatServerTest : public ::testing::TestWithParam<std::size_t>
{
protected:
    static TServerOptions Options()
    {
        TServerOptions options = TServerHarness::FastOptions();
        options.WriteCopiesPerLoop = GetParam();
        return options;
    }

    // Ann (Id 1) and Bob (Id 2), both past their login frames.
    void LoginPair()
    {
        FAnn = std::make_unique<TTestClient>(FServer.Port());
        FAnn->Login("Ann");
        FBob = std::make_unique<TTestClient>(FServer.Port());
        FBob->Login("Bob");
        ASSERT_TRUE(FAnn->ReadUntil(4, 9)); // the list with Bob in it
    }

    // The next frame a client gets is the marker line: nothing was sent to it in between.
    void ExpectNextIsMarker(TTestClient& client, const std::string& marker)
    {
        EXPECT_EQ(client.ReadFrame(), Frame(4, 2, marker));
    }

    TServerHarness FServer{Options()};
    std::unique_ptr<TTestClient> FAnn;
    std::unique_ptr<TTestClient> FBob;
};

INSTANTIATE_TEST_SUITE_P(Writes, TChatServerTest, ::testing::Values(TServerOptions().WriteCopiesPerLoop, 0),
                         [](const auto& info) { return info.param == 0 ? "Uncopied" : "Copied"; });

TEST_P(TChatServerTest, LoginFlowFramesByteForByte)
{
    TTestClient ann(FServer.Port());
    EXPECT_EQ(ann.Login("Ann", "Hello!", "Bye!"),
              (std::vector<std::string>{kWelcome, kChannels, Frame(4, 9, User("Ann", "1")),
                                        ServerLine("Ann: Hello!")}));

    TTestClient bob(FServer.Port());
    const std::string both = Frame(4, 9, User("Ann", "1") + RS + User("Bob", "2"));
    EXPECT_EQ(bob.Login("Bob", "", "Bye, Bob."),
              (std::vector<std::string>{kWelcome, kChannels, both, ServerLine("Bob entered the chat.")}));
    // The others learn of the newcomer from the line at once and from the list coalesced after it.
    EXPECT_EQ(ann.ReadFrame(), ServerLine("Bob entered the chat."));
    EXPECT_EQ(ann.ReadFrame(), both);

    bob.Close();
    EXPECT_EQ(ann.ReadFrame(), ServerLine("Bob: Bye, Bob."));
    EXPECT_EQ(ann.ReadFrame(), Frame(4, 9, User("Ann", "1")));
}

TEST_P(TChatServerTest, IdsAreNotReused)
{
    LoginPair();
    FBob->Close();
    ASSERT_TRUE(FAnn->WaitFor(ServerLine("Bob: bye")));
    TTestClient carl(FServer.Port());
    const auto frames = carl.Login("Carl");
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[2], Frame(4, 9, User("Ann", "1") + RS + User("Carl", "3")));
}

TEST_P(TChatServerTest, LinesReachEveryoneIncludingTheSender)
{
    LoginPair();
    const struct
    {
        TMessageKind Kind;
        int Code;
        std::string Field;
    } cases[] = {
        {mkBasic, 1, kFont + GS + "Ann: hello"},
        {mkWhisper, 2, "Ann: hello"},
        {mkThink, 3, "Ann: hello"},
        {mkShout, 4, "Ann: hello"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Code);
        FAnn->Send(BuildLine(c.Kind, kFont, "Ann", "hello"));
        EXPECT_EQ(FAnn->ReadFrame(), Frame(4, c.Code, c.Field));
        EXPECT_EQ(FBob->ReadFrame(), Frame(4, c.Code, c.Field));
    }
}

TEST_P(TChatServerTest, LinesNotNamingTheSenderAreRefused)
{
    LoginPair();
    const std::string notOwn = "Line not relayed: a line must begin with your own nick name and \": \".";
    const struct
    {
        std::string Frame;
        std::string Reason;
    } cases[] = {
        {BuildLine(mkBasic, kFont, "Bob", "I am Bob"), notOwn},
        {BuildLine(mkShout, kFont, "Bob", "I am Bob"), notOwn},
        {BuildLine(mkWhisper, kFont, "Annabel", "close"), notOwn},
        {BuildFrame(4, 2, {kMainChannel, "Ann"}), notOwn},
        {BuildFrame(4, 1, {kMainChannel, "Ann: no font"}), notOwn},
        {BuildFrame(4, 1, {kMainChannel, "system" + Gs + "Ann: the server is down"}),
         "Line not relayed: the font \"system\" is kept for server lines."},
    };
    int marker = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Frame);
        FAnn->Send(c.Frame);
        EXPECT_EQ(FAnn->ReadFrame(), ServerLine(c.Reason));
        const std::string mark = "Ann: marker " + std::to_string(++marker);
        FAnn->Send(BuildFrame(4, 2, {kMainChannel, mark}));
        ExpectNextIsMarker(*FAnn, mark);
        ExpectNextIsMarker(*FBob, mark);
    }
}

TEST_P(TChatServerTest, RequestsAndPrivatesGoOnlyToTheAddressee)
{
    LoginPair();
    FAnn->Send(BuildRequest("2"));
    EXPECT_EQ(FBob->ReadFrame(), Frame(4, 5, "1"));
    FAnn->Send(BuildPrivate("2", "just you"));
    EXPECT_EQ(FBob->ReadFrame(), Frame(4, 6, "1" + Rs + "just you"));
    FAnn->Send(BuildPrivate("99", "nobody"));
    EXPECT_EQ(FAnn->ReadFrame(), ServerLine("No user with the Id 99."));
    FAnn->Send(BuildFrame(4, 2, {kMainChannel, "Ann: end"}));
    ExpectNextIsMarker(*FAnn, "Ann: end");
    ExpectNextIsMarker(*FBob, "Ann: end");
}

// Lines reach each loop's members a round at a time; a frame to one client in between must still
// come after the lines handled before it and before those handled after it, for that client and
// for the others, however many such frames a round holds.
TEST_P(TChatServerTest, FramesToOneClientKeepTheirPlaceAmongTheLines)
{
    LoginPair();
    const auto line = [](const char* text) { return BuildLine(mkWhisper, kFont, "Ann", text); };
    const auto got = [](const char* text) { return Frame(4, 2, std::string("Ann: ") + text); };
    const std::string refused =
        ServerLine("Line not relayed: a line must begin with your own nick name and \": \".");
    const std::string notAnn = BuildLine(mkWhisper, kFont, "Bob", "not Ann");
    const struct
    {
        const char* Name;
        std::string Sent; // by Ann, in one write, so that it is handled in one round
        std::vector<std::string> ToAnn;
        std::vector<std::string> ToBob;
    } cases[] = {
        {"private message",
         line("before") + BuildPrivate("2", "between") + line("after"),
         {got("before"), got("after")},
         {got("before"), Frame(4, 6, "1" + Rs + "between"), got("after")}},
        {"refusal to the sender",
         line("before") + notAnn + line("after"),
         {got("before"), refused, got("after")},
         {got("before"), got("after")}},
        {"several, to either, between several lines",
         line("one") + BuildPrivate("2", "first") + line("two") + notAnn + BuildPrivate("2", "second") +
             BuildPrivate("2", "third") + line("three") + notAnn,
         {got("one"), got("two"), refused, got("three"), refused},
         {got("one"), Frame(4, 6, "1" + Rs + "first"), got("two"), Frame(4, 6, "1" + Rs + "second"),
          Frame(4, 6, "1" + Rs + "third"), got("three")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        FAnn->Send(c.Sent + line("end"));
        for (const auto& [reader, expected] :
             {std::pair{FAnn.get(), &c.ToAnn}, std::pair{FBob.get(), &c.ToBob}})
            for (const std::string& frame : *expected)
                EXPECT_EQ(reader->ReadFrame(), frame);
        ExpectNextIsMarker(*FAnn, "Ann: end");
        ExpectNextIsMarker(*FBob, "Ann: end");
    }
}

// A newcomer is given what the chat says from its entry line on, and nothing from before it, while
// lines are being handed out around its login.
TEST(TChatServerJoinTest, NewcomersGetTheLinesFromTheirEntryOnAndNoneBefore)
{
    TServerOptions options = TServerHarness::FastOptions();
    options.Threads = 1; // one loop, so everyone sees the entry lines and the lines in one order
    TServerHarness server(options);
    TTestClient ann(server.Port());
    ann.Login("Ann");
    TTestClient bob(server.Port());
    bob.Login("Bob");
    ASSERT_TRUE(ann.ReadUntil(4, 9));

    constexpr int kNewcomers = 20;
    constexpr int kLines = 600;
    std::thread talk([&] {
        for (int i = 0; i < kLines; i += 10) {
            std::string burst;
            for (int j = i; j < i + 10; ++j)
                burst += BuildLine(mkWhisper, kFont, "Ann", std::to_string(j));
            ann.Send(burst);
            std::this_thread::sleep_for(1ms);
        }
        ann.Send(BuildLine(mkWhisper, kFont, "Ann", "end"));
    });
    std::vector<std::unique_ptr<TTestClient>> newcomers;
    std::vector<std::vector<std::string>> logins;
    for (int i = 0; i < kNewcomers; ++i) {
        newcomers.push_back(std::make_unique<TTestClient>(server.Port()));
        logins.push_back(newcomers.back()->Login("New" + std::to_string(i), ""));
        // One who is refused is told why, and is given nothing of the chat.
        TTestClient refused(server.Port());
        refused.Send(BuildLogin("Ann", "cat.gif", "hi", "bye"));
        EXPECT_TRUE(refused.WaitClosed());
        EXPECT_EQ(refused.Received(),
                  std::vector<std::string>{Error("The nick name is already in use: Ann")});
    }
    talk.join();

    // Ann's lines and the entry lines, as one client got them up to the last line.
    const auto chat = [](TTestClient& client) {
        EXPECT_TRUE(client.WaitFor(Frame(4, 2, "Ann: end")));
        std::vector<std::string> said;
        for (const std::string& frame : client.Received())
            if (frame.starts_with("\x04\x02") || frame.find("entered the chat.") != std::string::npos)
                said.push_back(frame);
        return said;
    };
    const std::vector<std::string> seen = chat(bob);
    for (int i = 0; i < kNewcomers; ++i) {
        SCOPED_TRACE(i);
        const std::string entry = ServerLine("New" + std::to_string(i) + " entered the chat.");
        ASSERT_EQ(logins[i].size(), 4u) << "something came before the newcomer's list or entry line";
        EXPECT_EQ(logins[i].back(), entry);
        const auto from = std::find(seen.begin(), seen.end(), entry);
        ASSERT_NE(from, seen.end());
        const std::vector<std::string> after = chat(*newcomers[i]);
        EXPECT_EQ(after, std::vector<std::string>(from, seen.end()));
    }
}

TEST_P(TChatServerTest, UserInfoAndStateAreRebroadcastWithTheSendersId)
{
    LoginPair();
    FAnn->Send(BuildUserInfo("Anna", "dog.gif"));
    const std::string info = Frame(4, 13, "1" + Rs + "Anna" + RS + "dog.gif");
    EXPECT_EQ(FAnn->ReadFrame(), info);
    EXPECT_EQ(FBob->ReadFrame(), info);
    FBob->Send(BuildStatus(usAway));
    EXPECT_EQ(FAnn->ReadFrame(), Frame(4, 14, "2" + Rs + "a"));
    EXPECT_EQ(FBob->ReadFrame(), Frame(4, 14, "2" + Rs + "a"));

    // The new nick is the one the sender check now asks for, and it is taken.
    FAnn->Send(BuildLine(mkWhisper, kFont, "Anna", "renamed"));
    EXPECT_EQ(FBob->ReadFrame(), Frame(4, 2, "Anna: renamed"));
    FBob->Send(BuildUserInfo("Anna", "cat.gif"));
    EXPECT_EQ(FBob->ReadFrame(), ServerLine("The nick name is already in use: Anna"));

    TTestClient carl(FServer.Port());
    EXPECT_EQ(carl.Login("Carl")[2], Frame(4, 9,
                                           "Anna" + Gs + "1" + GS + "dog.gif" + GS + "o" + RS +
                                               User("Bob", "2", "a") + RS + User("Carl", "3")));
}

TEST_P(TChatServerTest, RefusedConnectionsGetAnErrorFrameThenClose)
{
    TTestClient ann(FServer.Port());
    ann.Login("Ann");
    const std::string huge(64 * 1024, 'x');
    const struct
    {
        const char* Name;
        std::string Bytes;
        std::string Text;
    } cases[] = {
        {"nick in use", BuildLogin("Ann", "cat.gif", "", ""), "The nick name is already in use: Ann"},
        {"empty nick", BuildLogin("", "cat.gif", "", ""), "The nick name is empty."},
        {"keep-alive first", BuildKeepAlive(), "Log in first: the first frame must be the login."},
        {"line first", BuildLine(mkBasic, kFont, "Ann", "hi"),
         "Log in first: the first frame must be the login."},
        {"frame over 64 KiB", BuildLogin("Big", "cat.gif", huge, ""),
         "The frame is too large (the limit is 65536 bytes)."},
        {"unfinished frame over 64 KiB", std::string{3, 1} + huge,
         "The frame is too large (the limit is 65536 bytes)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTestClient client(FServer.Port());
        client.Send(c.Bytes);
        EXPECT_EQ(client.ReadFrame(), Error(c.Text));
        EXPECT_TRUE(client.WaitClosed());
    }
    // Nobody refused ever joined.
    TTestClient bob(FServer.Port());
    EXPECT_EQ(bob.Login("Bob")[2], Frame(4, 9, User("Ann", "1") + RS + User("Bob", "2")));
}

// Users with the longest nick and avatar names allowed, each logged in once its frame of class 4
// and the given code has come.
std::vector<std::unique_ptr<TTestClient>> LogInWithLongestNames(TServerHarness& server, int users,
                                                                const std::string& exitPhrase, int awaited)
{
    const std::string avatar(128, 'a');
    std::vector<std::unique_ptr<TTestClient>> clients;
    for (int i = 0; i < users; ++i) {
        clients.push_back(std::make_unique<TTestClient>(server.Port()));
        std::string nick = std::to_string(i);
        nick.resize(64, 'n');
        clients.back()->Send(BuildLogin(nick, avatar, "", exitPhrase));
        EXPECT_TRUE(clients.back()->ReadUntil(4, awaited)) << i;
    }
    return clients;
}

TEST(TChatServerLimitsTest, LongNamesAreRefusedAtLoginAndAtAChange)
{
    TServerHarness server;
    const std::string nickLimit = "The nick name is too long (the limit is 64 bytes).";
    const std::string avatarLimit = "The avatar name is too long (the limit is 128 bytes).";
    const struct
    {
        const char* Name;
        std::string Nick;
        std::string Avatar;
        std::string Refusal; // empty: accepted
    } cases[] = {
        {"longest nick", std::string(64, 'n'), "cat.gif", ""},
        {"nick one byte over", std::string(65, 'o'), "cat.gif", nickLimit},
        {"counted once stripped", std::string(64, 'p') + char(GS), "cat.gif", ""},
        {"multi-byte nick over", std::string(32, 'q') + std::string(16, '\xd0') + std::string(17, '\xb1'),
         "cat.gif", nickLimit},
        {"longest avatar", "Ava", std::string(128, 'a'), ""},
        {"avatar one byte over", "Avb", std::string(129, 'a'), avatarLimit},
    };
    TTestClient ann(server.Port());
    ann.Login("Ann");
    const std::string changed{4, 13};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ann.Send(BuildUserInfo(c.Nick, c.Avatar));
        const std::string reply = ann.ReadFrame().value_or("");
        if (c.Refusal.empty())
            EXPECT_EQ(reply.substr(0, 2), changed);
        else
            EXPECT_EQ(reply, ServerLine(c.Refusal));
    }
    ann.Close();

    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTestClient client(server.Port());
        client.Send(BuildLogin(c.Nick, c.Avatar, "", ""));
        if (c.Refusal.empty()) {
            EXPECT_EQ(client.ReadFrame(), kWelcome);
        } else {
            EXPECT_EQ(client.ReadFrame(), Error(c.Refusal));
            EXPECT_TRUE(client.WaitClosed());
        }
    }
}

TEST(TChatServerLimitsTest, AUserListFarOverTheQueueBoundReachesEveryone)
{
    // The list of this many users with the longest names is several times one client's bound.
    TServerOptions options = TServerHarness::FastOptions();
    options.MaxQueuedBytes = 8 * 1024;
    TServerHarness server(options);
    constexpr int kUsers = 120;
    const auto clients = LogInWithLongestNames(server, kUsers, "gone", 1);
    for (int i = 0; i < kUsers; ++i) {
        SCOPED_TRACE(i);
        // The last to join may have had the full list with its login.
        const auto full = [](const std::string& frame) {
            return frame.starts_with(std::string{4, 9}) &&
                   std::count(frame.begin(), frame.end(), RS) == kUsers - 1;
        };
        const auto seen = clients[i]->Received();
        std::optional<std::string> roster;
        if (auto it = std::find_if(seen.begin(), seen.end(), full); it != seen.end())
            roster = *it;
        while (!roster || !full(*roster))
            ASSERT_TRUE(roster = clients[i]->ReadUntil(4, 9));
        EXPECT_GT(roster->size(), 2 * options.MaxQueuedBytes);
        for (const std::string& frame : clients[i]->Received())
            EXPECT_EQ(frame.find("gone"), std::string::npos);
    }
}

TEST(TChatServerLimitsTest, AListHandedOutOverSeveralRoundsReachesEveryoneWhileMembersLeave)
{
    // 300 lists of 300 long entries are several slices of the list's hand-out; every tenth user
    // leaving meanwhile shifts the members behind it.
    TServerOptions options = TServerHarness::FastOptions();
    options.Threads = 1;
    TServerHarness server(options);
    constexpr int kUsers = 300;
    const auto clients = LogInWithLongestNames(server, kUsers, "", 9);
    for (int i = 0; i < kUsers; i += 10)
        clients[i]->Close();
    constexpr int kStaying = kUsers - kUsers / 10;
    for (int i = 0; i < kUsers; ++i) {
        if (i % 10 == 0)
            continue;
        SCOPED_TRACE(i);
        std::optional<std::string> roster;
        do
            ASSERT_TRUE(roster = clients[i]->ReadUntil(4, 9, 10s));
        while (std::count(roster->begin(), roster->end(), RS) != kStaying - 1);
    }
}

// A nick that could make its owner's lines read as somebody else's, or pass for a nick in use.
TEST(TChatServerNickTest, NicksThatPoseAsOthersAreRefusedAtLoginAndOnChange)
{
    const std::string lineMark = "The nick name may not contain a colon followed by a blank: lines would "
                                 "seem to come from someone else.";
    const std::string edge = "The nick name may not begin or end with a blank.";
    const std::string control = "The nick name may not hold control characters.";
    const std::string lookalike = "The nick name differs only in letter case or blanks from one in use: ";
    const std::string inUse = "The nick name is already in use: ";
    const std::string nbsp = "\xA0";
    const std::string yolkaInUse = "\xA8\xEB\xEA\xE0"; // Ёлка
    const struct
    {
        std::string Nick;
        std::string Refusal; // empty: accepted
    } cases[] = {
        {"carol: hello", lineMark},
        {"carol:" + nbsp + "hello", lineMark},
        {"carol: ", lineMark},
        {" Carl", edge},
        {"Carl ", edge},
        {nbsp + "Carl", edge},
        {"Ca\x01rl", control},
        {"Ca\trl", control},
        {"Ca" + Gs + "rl", control},
        {"Ca\x7Frl", control},
        {"Ca\xADrl", control}, // soft hyphen: invisible
        {"Ann", inUse + "Ann"},
        {"ANN", lookalike + "Ann"},
        {"A nn", lookalike + "Ann"},
        {"IvanPetrov", lookalike + "Ivan Petrov"},
        {"ivan  petrov", lookalike + "Ivan Petrov"},
        {"Ivan" + nbsp + "Petrov", lookalike + "Ivan Petrov"},
        {"\xA8\xCB\xCA\xC0", lookalike + yolkaInUse}, // ЁЛКА
        {"\xB8\xEB\xEA\xE0", lookalike + yolkaInUse}, // ёлка
        {"carol:hello", ""},
        {"carol :-)", ""},
        {"Ivan Petrovich", ""},
        {"\xC0\xED\xED", ""},     // Анн, Cyrillic: another name than Latin Ann
        {"\xE5\xEB\xEA\xE0", ""}, // елка: Е is not Ё
    };
    TServerHarness server;
    TTestClient ann(server.Port());
    ann.Login("Ann");
    TTestClient ivan(server.Port());
    ivan.Login("Ivan Petrov");
    TTestClient yolka(server.Port());
    yolka.Send(Frame(
        3, 1, std::string(kMainChannel) + RS + yolkaInUse + RS + RS + "cat.gif" + RS + "hi" + RS + "bye"));
    ASSERT_EQ(yolka.ReadFrame(), kWelcome);
    TTestClient bob(server.Port());
    bob.Login("Bob");
    std::string bobNick = "Bob";
    int marker = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Nick);
        {
            TTestClient client(server.Port());
            client.Send(Frame(3, 1, std::string(kMainChannel) + RS + c.Nick + RS + RS + "cat.gif" + RS + RS));
            if (c.Refusal.empty()) {
                EXPECT_EQ(client.ReadFrame(), kWelcome);
            } else {
                EXPECT_EQ(client.ReadFrame(), Error(c.Refusal));
                EXPECT_TRUE(client.WaitClosed());
            }
        }
        // Let the accepted one leave before the same nick is asked for again below.
        if (c.Refusal.empty()) {
            ASSERT_TRUE(bob.WaitFor(ServerLine(c.Nick + " left the chat.")));
        }

        bob.Send(Frame(4, 13, std::string(kMainChannel) + RS + c.Nick + RS + "dog.gif"));
        if (c.Refusal.empty()) {
            EXPECT_EQ(bob.ReadUntil(4, 13), Frame(4, 13, "4" + Rs + c.Nick + RS + "dog.gif"));
            bobNick = c.Nick;
        } else {
            EXPECT_EQ(bob.ReadUntil(4, 1), ServerLine(c.Refusal));
        }
        // The others hear of an accepted change only.
        const std::string mark = bobNick + ": marker " + std::to_string(++marker);
        bob.Send(BuildFrame(4, 2, {kMainChannel, mark}));
        bool announced = false;
        std::optional<std::string> frame;
        while ((frame = ann.ReadFrame()) && *frame != Frame(4, 2, mark))
            announced = announced || ((*frame)[0] == 4 && (*frame)[1] == 13);
        ASSERT_TRUE(frame);
        EXPECT_EQ(announced, c.Refusal.empty());
    }
}

TEST(TChatServerLimitsTest, AClientThatNeverReadsIsDroppedWhileOthersKeepReceiving)
{
    TServerOptions options = TServerHarness::FastOptions();
    options.MaxQueuedBytes = 256 * 1024;
    TServerHarness server(options);
    TTestClient ann(server.Port());
    ann.Login("Ann");
    TTestClient bob(server.Port());
    bob.Login("Bob");
    TTestClient carl(server.Port(), 4096);
    carl.Login("Carl", "hi", "stopped reading");

    // Far more than the kernel's buffers and the queue limit hold together.
    const std::string text(16 * 1024, 'z');
    constexpr int kLines = 1200;
    int bobLines = 0;
    bool carlGone = false;
    for (int i = 0; i < kLines; ++i) {
        ann.Send(BuildLine(mkWhisper, kFont, "Ann", text));
        ASSERT_TRUE(ann.ReadUntil(4, 2)) << i;
        while (auto frame = bob.ReadFrame()) {
            if (*frame == ServerLine("Carl: stopped reading"))
                carlGone = true;
            else if ((*frame)[1] == 2) {
                // Long lines go out from the shared buffer, short ones copied: both arrive whole.
                ASSERT_EQ(*frame, Frame(4, 2, "Ann: " + text));
                if (++bobLines == i + 1)
                    break;
            }
        }
        ASSERT_EQ(bobLines, i + 1);
    }
    if (!carlGone)
        carlGone = bob.WaitFor(ServerLine("Carl: stopped reading"));
    EXPECT_TRUE(carlGone);
}

// A sender as fast as its socket allows. It reads its own echoes on a thread of its own, so it is a
// flooder, not a client that stopped reading.
class TFlooder
{
public:
    TFlooder(std::uint16_t port, const std::string& nick) : FSocket(FIo)
    {
        FSocket.connect({asio::ip::address_v4::loopback(), port});
        SendAll(BuildLogin(nick, "cat.gif", "", "flooder gone"));
        FReader = std::thread([this] { CountEchoes(); });
    }
    ~TFlooder()
    {
        ::shutdown(FSocket.native_handle(), SHUT_RDWR);
        if (FWriter.joinable())
            FWriter.join();
        FReader.join();
    }
    void Flood(std::string bytes)
    {
        FWriter = std::thread([this, bytes = std::move(bytes)] { SendAll(bytes); });
    }
    int Echoes() const { return FEchoes; }

private:
    void SendAll(std::string_view bytes)
    {
        while (!bytes.empty()) {
            const ssize_t sent = ::send(FSocket.native_handle(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0)
                return;
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
    }
    void CountEchoes()
    {
        std::string frame;
        char buffer[65536];
        ssize_t size = 0;
        while ((size = ::recv(FSocket.native_handle(), buffer, sizeof buffer, 0)) > 0)
            for (ssize_t i = 0; i < size; ++i) {
                if (buffer[i] != US) {
                    if (frame.size() < 2)
                        frame.push_back(buffer[i]);
                    continue;
                }
                FEchoes += frame == std::string{4, 2};
                frame.clear();
            }
    }

    asio::io_context FIo;
    asio::ip::tcp::socket FSocket;
    std::thread FWriter;
    std::thread FReader;
    std::atomic<int> FEchoes{0};
};

std::string Numbered(int i)
{
    std::string text = std::to_string(i) + " ";
    text.resize(1000, 'f');
    return text;
}

TEST(TChatServerBackPressureTest, AFlooderIsSlowedDownAndEveryReaderGetsEveryLine)
{
    // Without back-pressure the flood fills a slow reader's bound within milliseconds.
    TServerOptions options = TServerHarness::FastOptions();
    options.MaxQueuedBytes = 256 * 1024;
    options.HighWaterBytes = 32 * 1024;
    options.LowWaterBytes = 8 * 1024;
    // Both readers always read; a starved sanitizer build must not make either look stalled, which
    // would let the flood past the bound.
    options.StallGrace = 30s;
    TServerHarness server(options);
    TTestClient bob(server.Port(), 4096);
    bob.Login("Bob", "hi", "dropped");
    TFlooder flo(server.Port(), "Flo");
    ASSERT_TRUE(bob.ReadUntil(4, 1)); // Flo's entry line

    constexpr int kLines = 16000; // 16 MB, far past the kernel's buffers and the bound
    std::string flood;
    for (int i = 0; i < kLines; ++i)
        flood += BuildLine(mkWhisper, kFont, "Flo", Numbered(i));
    flo.Flood(std::move(flood));
    for (int i = 0; i < kLines; ++i) {
        std::optional<std::string> frame;
        while ((frame = bob.ReadFrame()) && frame->starts_with(std::string{4, 9})) {
        }
        ASSERT_EQ(frame, Frame(4, 2, "Flo: " + Numbered(i))) << i;
    }
    const auto deadline = std::chrono::steady_clock::now() + kFrameWait;
    while (flo.Echoes() < kLines && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(flo.Echoes(), kLines);
}

TEST(TChatServerBackPressureTest, LinesPastTheBudgetAreHeldBackNotLost)
{
    // Short lines use the budget up in the server's first read of the burst; long ones in a later
    // read that empties the socket, after which the client sends nothing more until it has its lines.
    for (const std::size_t textSize : {std::size_t{1}, std::size_t{300}}) {
        SCOPED_TRACE(textSize);
        TServerOptions options = TServerHarness::FastOptions();
        options.LineBurst = 5;
        options.LineRate = 10;
        TServerHarness server(options);
        TTestClient ann(server.Port());
        ann.Login("Ann");
        TTestClient bob(server.Port());
        bob.Login("Bob");
        ASSERT_TRUE(ann.ReadUntil(4, 1));

        // All at once, with a request among them, which counts too; a keep-alive does not.
        constexpr int kLines = 20;
        const auto text = [&](int i) { return std::to_string(i) + std::string(textSize - 1, 'x'); };
        std::string burst;
        for (int i = 0; i < kLines; ++i)
            burst +=
                i == 10 ? BuildRequest("1") + BuildKeepAlive() : BuildLine(mkWhisper, kFont, "Bob", text(i));
        const auto sent = std::chrono::steady_clock::now();
        bob.Send(burst);
        int lines = 0;
        while (lines < kLines - 1) {
            const auto frame = ann.ReadFrame();
            ASSERT_TRUE(frame) << lines;
            if (*frame == Frame(4, 5, "2") || frame->starts_with(std::string{4, 9}))
                continue;
            const int expected = lines < 10 ? lines : lines + 1;
            ASSERT_EQ(frame, Frame(4, 2, "Bob: " + text(expected)));
            ++lines;
            // However slow the machine, never more than the burst and what the rate has added since.
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - sent;
            EXPECT_LE(lines, options.LineBurst + elapsed.count() * options.LineRate + 1) << lines;
        }
    }
}

TEST(TChatServerBackPressureTest, AClientThatStopsReadingIsCutOffAndToldWhy)
{
    // Reading what was under way at the cut takes a while under a sanitizer on a busy machine.
    constexpr auto kDrainWait = 20s;
    const struct
    {
        const char* Name;
        std::chrono::milliseconds StallTimeout;
        std::size_t Bound;
        // Ann's most: twice what the kernel's buffers take, and short of a bound that is not the cause.
        int Lines;
        std::string Text;
    } cases[] = {
        {"no progress", 2s, 64u << 20, 8000, "Dropped: nothing sent to you was read for 2 seconds."},
        {"hard bound", 30s, 1u << 20, 20000,
         "Dropped: more than 1 MiB waited for you to read, far more than a reading client ever has."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TServerOptions options = TServerHarness::FastOptions();
        options.HighWaterBytes = 32 * 1024;
        options.LowWaterBytes = 8 * 1024;
        options.StallGrace = 200ms;
        options.StallTimeout = c.StallTimeout;
        options.MaxQueuedBytes = c.Bound;
        options.CloseGrace = kDrainWait;
        TServerHarness server(options);
        TTestClient ann(server.Port());
        ann.Login("Ann");
        TTestClient bob(server.Port());
        bob.Login("Bob");
        TTestClient carl(server.Port(), 4096);
        carl.Login("Carl", "hi", "stopped reading");

        // Carl reads nothing while Ann talks and Bob reads on undisturbed; Ann stops once Carl is gone,
        // or has said enough. However fast the machine, the stall clock then runs on without her.
        bool carlGone = false;
        int lines = 0;
        for (; !carlGone && lines < c.Lines; ++lines) {
            ann.Send(BuildLine(mkWhisper, kFont, "Ann", Numbered(lines)));
            ASSERT_TRUE(ann.ReadUntil(4, 2));
            while (auto frame = bob.ReadFrame()) {
                if (*frame == ServerLine("Carl: stopped reading"))
                    carlGone = true;
                if (*frame == Frame(4, 2, "Ann: " + Numbered(lines)))
                    break;
                ASSERT_NE((*frame)[1], 2) << "out of order before line " << lines;
            }
        }
        if (!carlGone)
            carlGone = bob.WaitFor(ServerLine("Carl: stopped reading"), c.StallTimeout + kFrameWait);
        ASSERT_TRUE(carlGone);
        // What was under way still arrives, then the reason, then the close.
        EXPECT_EQ(carl.ReadUntil(20, 1, kDrainWait), Error(c.Text));
        EXPECT_TRUE(carl.WaitClosed());
    }
}

TEST(TChatServerTimeoutTest, SilentConnectionsAreClosed)
{
    TServerOptions options = TServerHarness::FastOptions();
    // Long enough that the logins below, sent right after connecting, never miss it on a busy machine.
    options.LoginTimeout = 1000ms;
    options.IdleTimeout = 1000ms;
    TServerHarness server(options);

    TTestClient silent(server.Port());
    EXPECT_EQ(silent.ReadFrame(), Error("No login arrived in time."));
    EXPECT_TRUE(silent.WaitClosed());

    TTestClient ann(server.Port());
    ann.Login("Ann");
    TTestClient bob(server.Port());
    bob.Login("Bob", "hi", "timed out");
    // Keep-alives well inside the idle time keep both on for several idle times.
    for (int i = 0; i < 6; ++i) {
        EXPECT_FALSE(bob.ReadUntil(20, 1, 250ms));
        bob.Send(BuildKeepAlive());
        ann.Send(BuildKeepAlive());
    }
    ASSERT_FALSE(bob.Closed());
    // Bob falls silent while Ann goes on.
    bool exitSeen = false;
    for (int i = 0; i < 40 && !exitSeen; ++i) {
        ann.Send(BuildKeepAlive());
        exitSeen = ann.WaitFor(ServerLine("Bob: timed out"), 250ms);
    }
    EXPECT_TRUE(exitSeen);
    EXPECT_EQ(bob.ReadUntil(20, 1), Error("Nothing was heard from you for too long."));
    EXPECT_TRUE(bob.WaitClosed());
}

// Bytes keep a connection on only as far as they make whole frames, and a frame once begun has a
// time of its own to be finished in.
TEST(TChatServerTimeoutTest, ATrickleThatNeverEndsAFrameIsClosed)
{
    const std::string frameLate = "A frame was begun and not finished in time.";
    const std::string idle = "Nothing was heard from you for too long.";
    const struct
    {
        const char* Name;
        std::chrono::milliseconds Idle;
        std::chrono::milliseconds Frame;
        std::string Bytes; // sent one at a time, a pace apart, over and over
        std::string Error; // empty: still on after several idle times
    } cases[] = {
        {"unfinished line, frame time-out first", 3000ms, 300ms, BuildLine(mkWhisper, kFont, "Ann", "hi"),
         frameLate},
        {"unfinished line, idle time first", 300ms, 3000ms, BuildLine(mkWhisper, kFont, "Ann", "hi"), idle},
        // A keep-alive takes three paces, far inside both times: a stalled test thread must not look
        // like a slow frame.
        {"keep-alives byte by byte, each in time", 1000ms, 800ms, BuildKeepAlive(), ""},
    };
    constexpr auto kPace = 50ms;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TServerOptions options = TServerHarness::FastOptions();
        options.IdleTimeout = c.Idle;
        options.FrameTimeout = c.Frame;
        TServerHarness server(options);
        TTestClient ann(server.Port());
        ann.Login("Ann");
        // The unfinished line never gets its US: only its first bytes are sent, again and again.
        const std::string trickle = c.Error.empty() ? c.Bytes : c.Bytes.substr(0, c.Bytes.size() - 1);
        std::optional<std::string> error;
        const auto start = std::chrono::steady_clock::now();
        const auto until = start + 4 * std::max(c.Idle, c.Frame);
        for (std::size_t i = 0; !error && std::chrono::steady_clock::now() < until; ++i) {
            ann.Send(trickle.substr(i % trickle.size(), 1));
            error = ann.ReadUntil(20, 1, kPace);
        }
        if (c.Error.empty()) {
            EXPECT_FALSE(error);
        } else {
            EXPECT_EQ(error, Error(c.Error));
            // By the shorter time-out, long before the longer one could have caught it.
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::max(c.Idle, c.Frame) / 2);
            EXPECT_TRUE(ann.WaitClosed());
        }
    }
}

// Whole lines the server leaves buffered for want of line budget are no unfinished frame of the
// client's, however long the budget takes to refill.
TEST(TChatServerTimeoutTest, LinesWaitingForBudgetAreNotTakenForAnUnfinishedFrame)
{
    TServerOptions options = TServerHarness::FastOptions();
    options.FrameTimeout = 200ms;
    options.LineBurst = 1;
    options.LineRate = 2;
    TServerHarness server(options);
    TTestClient ann(server.Port());
    ann.Login("Ann");
    std::string lines;
    for (int i = 0; i < 4; ++i)
        lines += BuildLine(mkWhisper, kFont, "Ann", std::to_string(i));
    ann.Send(lines);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const auto frame = ann.ReadFrame();
        ASSERT_TRUE(frame);
        EXPECT_EQ(*frame, Frame(4, 2, "Ann: " + std::to_string(i)));
    }
}

TEST(TChatServerTimeoutTest, AnUnfinishedLoginIsClosedByTheFrameTimeOut)
{
    TServerOptions options = TServerHarness::FastOptions();
    options.FrameTimeout = 200ms;
    TServerHarness server(options);
    TTestClient client(server.Port());
    client.Send(BuildLogin("Ann", "cat.gif", "", "").substr(0, 8));
    EXPECT_EQ(client.ReadFrame(), Error("A frame was begun and not finished in time."));
    EXPECT_TRUE(client.WaitClosed());
}

TEST(TChatServerShutdownTest, EveryClientIsToldAndTheLoopEnds)
{
    TServerHarness server;
    TTestClient ann(server.Port());
    ann.Login("Ann");
    TTestClient bob(server.Port());
    bob.Login("Bob");
    ASSERT_TRUE(server.ShutdownAndWait(kFrameWait));
    for (TTestClient* client : {&ann, &bob}) {
        EXPECT_EQ(client->ReadUntil(20, 1), Error("The server is shutting down."));
        EXPECT_TRUE(client->WaitClosed());
    }
}
} // namespace

namespace {
TServerOptions LimitedOptions(std::size_t perAddress, double rate, std::size_t ceiling, bool loopback = true)
{
    TServerOptions options = TServerHarness::FastOptions();
    options.MaxPerAddress = perAddress;
    options.ConnectRate = rate;
    options.MaxConnections = ceiling;
    options.LimitLoopback = loopback;
    return options;
}
} // namespace

TEST(TChatServerOperatorLimitsTest, ConnectionsPastALimitAreToldWhyAndClosed)
{
    const struct
    {
        const char* Name;
        TServerOptions Options;
        std::string Text;
    } cases[] = {
        {"per address", LimitedOptions(3, 0, 0), "Too many connections from your address (the limit is 3)."},
        {"rate", LimitedOptions(0, 3, 0),
         "Too many new connections from your address; try again in a few seconds."},
        {"ceiling", LimitedOptions(0, 0, 3, false), "The server is full; try again later."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TServerHarness server(c.Options);
        // All four connect before any logs in: the rate then sees them within microseconds, not
        // three logins apart, which a busy machine can stretch past a token's refill.
        std::vector<std::unique_ptr<TTestClient>> admitted;
        for (int i = 0; i < 3; ++i)
            admitted.push_back(std::make_unique<TTestClient>(server.Port()));
        TTestClient refused(server.Port());
        EXPECT_EQ(refused.ReadFrame(), Error(c.Text));
        EXPECT_TRUE(refused.WaitClosed());
        for (std::size_t i = 0; i < admitted.size(); ++i)
            EXPECT_EQ(admitted[i]->Login(std::array{"Ann", "Bob", "Cid"}[i]).size(), 4u);
        // Those already in are not disturbed by the refusal.
        admitted.front()->Send(BuildLine(mkBasic, kFont, "Ann", "still here"));
        EXPECT_TRUE(admitted.back()->WaitFor(Frame(4, 1, kFont + GS + "Ann: still here")));
    }
}

TEST(TChatServerOperatorLimitsTest, ALimitFreesUpAsConnectionsCloseOrTimePasses)
{
    {
        TServerHarness server(LimitedOptions(1, 0, 0));
        auto first = std::make_unique<TTestClient>(server.Port());
        first->Login("Ann");
        first.reset();
        // The slot comes back once the server has seen the close, which a busy machine may delay.
        bool admitted = false;
        const auto deadline = std::chrono::steady_clock::now() + kFrameWait;
        while (!admitted && std::chrono::steady_clock::now() < deadline) {
            TTestClient next(server.Port());
            next.Send(BuildLogin("Bob", "cat.gif", "", ""));
            admitted = next.ReadFrame() == kWelcome;
            if (!admitted)
                std::this_thread::sleep_for(20ms);
        }
        EXPECT_TRUE(admitted);
    }
    {
        TServerHarness server(LimitedOptions(0, 2, 0));
        TTestClient a(server.Port()), b(server.Port()), c(server.Port());
        EXPECT_TRUE(c.ReadFrame().has_value());
        std::this_thread::sleep_for(600ms); // a token and then some at two a second
        TTestClient d(server.Port());
        EXPECT_EQ(d.Login("Dan").size(), 4u);
    }
}

TEST(TChatServerOperatorLimitsTest, LoopbackIsExemptUnlessAskedFor)
{
    TServerHarness server(LimitedOptions(1, 1, 0, false));
    std::vector<std::unique_ptr<TTestClient>> clients;
    for (const char* nick : {"Ann", "Bob", "Cid", "Dan"}) {
        clients.push_back(std::make_unique<TTestClient>(server.Port()));
        EXPECT_EQ(clients.back()->Login(nick).size(), 4u);
    }
}
