/*
 * Runs the chat client against a server on loopback and checks the exact bytes it sends and the
 * events it raises. A frame is a class byte and a code byte, then a body closed by Us; Rs
 * separates fields and Gs the parts within one. Bytes sent by Peer pass through the client's
 * socket and parser, and the signals raised are written to Events as text lines. ConnectClient
 * performs the login exchange and empties that log, so tests that use it start from an empty list.
 * The client works on the Qt event loop, so waits must run that loop instead of blocking.
 */
#include "TClientChat.h"

#include "Codec.h"
#include "Cp1251Text.h"
#include "Printers.h"
#include "SeparatorBytes.h"
#include "TLoopbackPeer.h"
#include "TOptions.h"
#include "TTcpConnection.h"

#include <QSignalSpy>
#include <QSocketNotifier>
#include <QStringList>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#if defined(Q_OS_LINUX)
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace {
constexpr int kTimeout = TLoopbackPeer::kTimeoutMs;
// Long enough for a frame that was sent to arrive on loopback, short enough to keep tests quick.
constexpr int kQuietPeriod = 150;

const QByteArray kChannel = "Main channel.";

// One byte each: Head(4, 12) gives 0x04 0x0C.
QByteArray Head(int frameClass, int code)
{
    QByteArray head;
    head.append(static_cast<char>(frameClass));
    head.append(static_cast<char>(code));
    return head;
}

// The wire uses CP1251, one byte per Cyrillic letter: "Вася" is 4 bytes here and 8 in UTF-8.
QByteArray Cp(const char* utf8)
{
    const std::string bytes = ToCp1251(QString::fromUtf8(utf8));
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Every event of the client as one line, in the order raised.
QStringList* RecordEvents(TClientChat& client)
{
    // The log lives exactly as long as the client, so the returned pointer must not be used once
    // the client is destroyed. Its slots are connected first, and Qt calls slots in connection
    // order, so an event is logged before a test's own handler runs.
    auto* log = new QStringList;
    QObject::connect(&client, &QObject::destroyed, [log] { delete log; });
    QObject::connect(&client, &TClientChat::OnConnecting, [log](TClientChat*) { log->append("connecting"); });
    QObject::connect(&client, &TClientChat::OnConnect,
                     [log](TClientChat*, const QString& address) { log->append("connect " + address); });
    QObject::connect(&client, &TClientChat::OnDisconnect, [log](TClientChat*) { log->append("disconnect"); });
    QObject::connect(&client, &TClientChat::OnError,
                     [log](TClientChat*, const QString& code) { log->append("error " + code); });
    QObject::connect(&client, &TClientChat::OnMessage,
                     [log](TClientChat*, const QString& text, TMessageKind kind) {
                         // Kinds and statuses are logged as numbers: a 4, 2 frame gives "message 3
                         // ..." and the client's own error texts give "message 6 ...".
                         log->append(QString("message %1 %2").arg(int(kind)).arg(text));
                     });
    QObject::connect(&client, &TClientChat::OnRequest,
                     [log](TClientChat*, const QString& id) { log->append("request " + id); });
    QObject::connect(&client, &TClientChat::OnPrivate,
                     [log](TClientChat*, const QString& id, const QString& text) {
                         log->append("private " + id + " " + text);
                     });
    QObject::connect(&client, &TClientChat::OnUserList, [log](TClientChat*, TUsers* users) {
        QStringList entries;
        for (int i = 0; i < users->Count(); ++i) {
            // Missing parts become an empty avatar and status 0, so "Bob" with only an id is
            // logged as "Bob,2,,0".
            const TUser* user = (*users)[i];
            entries.append(
                QString("%1,%2,%3,%4").arg(user->Nick, user->Id, user->Avatar).arg(int(user->Status)));
        }
        log->append("users " + entries.join(';'));
    });
    QObject::connect(&client, &TClientChat::OnChangeUserInfo,
                     [log](TClientChat*, const QString& id, const QString& avatar, const QString& nick) {
                         log->append("info " + id + " " + avatar + " " + nick);
                     });
    QObject::connect(&client, &TClientChat::OnChangeUserStatus,
                     [log](TClientChat*, const QString& id, TUserStatus s) {
                         log->append(QString("status %1 %2").arg(id).arg(int(s)));
                     });
    QObject::connect(&client, &TClientChat::OnChannelList, [log](TClientChat*, const QStringList& channels) {
        log->append("channels " + channels.join('|'));
    });
    return log;
}

// A client set up for the loopback server, not yet connected. Expected frames depend on the option
// values set in the constructor, so changing one means changing LoginFrame and the frames in
// SendsExactFrames too.
class TClientChatTest : public testing::Test
{
protected:
    TClientChatTest() : Options(Dir.filePath("Quillo2000.ini"))
    {
        Options.SetValue("Chat|AddressServer", "127.0.0.1");
        Options.SetValue("Chat|NickName", QString::fromUtf8("Вася"));
        Options.SetValue("Chat|Avatar", "cat.gif");
        Options.SetValue("Messages|EnterMsg", QString::fromUtf8("Привет"));
        Options.SetValue("Messages|ExitMsg", "bye");
        Options.SetValue("Font|Basic", "Arial|255|10|b");
        Client = std::make_unique<TClientChat>();
        // The client keeps this pointer and reads the address when it connects, so a test can
        // still change it before Connect.
        Client->Options = &Options;
        Client->Port = Peer.Port();
        Events = RecordEvents(*Client);
    }

    // Field order is channel, nick, an empty field, avatar, entry text and exit text. Callers use
    // its size as the number of bytes to take from the peer, so it must match exactly.
    QByteArray LoginFrame() const
    {
        return Head(3, 1) + kChannel + Rs + Cp("Вася") + Rs + Rs + "cat.gif" + Rs + Cp("Привет") + Rs +
               "bye" + Us;
    }

    // Connects and consumes the login frame; with `accept`, the server accepts the login.
    void ConnectClient(bool accept = true)
    {
        Client->Connect();
        ASSERT_TRUE(Peer.WaitForClient());
        ASSERT_EQ(Peer.Take(LoginFrame().size()), LoginFrame());
        if (accept) {
            // The reply uses the login's own class and code. Without it the attempt stays open,
            // which the time-out tests rely on.
            Peer.Send(Head(3, 1) + "hello" + Us);
            ASSERT_TRUE(WaitForEvent("connect 127.0.0.1"));
        }
        Events->clear();
    }

    bool WaitForEvent(const QString& event)
    {
        return QTest::qWaitFor([&] { return Events->contains(event); }, kTimeout);
    }

    // Frames are handled in time slices, so a slow build may still be handling what a read brought.
    bool WaitForEvents(qsizetype count)
    {
        return QTest::qWaitFor([&] { return Events->size() >= count; }, kTimeout);
    }

    TTcpConnection* ClientSocket() const { return Client->findChild<TTcpConnection*>(); }

    // Each piece of `stream` arrives as a read of its own at the client's end of the connection.
    bool SendInReads(const QByteArray& stream, const std::vector<int>& cuts)
    {
        int from = 0;
        std::vector<int> ends = cuts;
        ends.push_back(static_cast<int>(stream.size()));
        for (int end : ends) {
            // An empty piece would raise no ReadyRead and the wait would time out. A cut at 0
            // therefore sends the whole stream as one read.
            if (end <= from)
                continue;
            // Waiting for each read before the next send keeps TCP from joining two pieces, and
            // the spy exists before the send so that no signal is missed.
            QSignalSpy read(ClientSocket(), &TTcpConnection::ReadyRead);
            Peer.Send(stream.mid(from, end - from));
            if (!read.wait(kTimeout))
                return false;
            from = end;
        }
        return true;
    }

    // Null once the connection is closed.
    QSocketNotifier* ReadNotifier() const
    {
        for (QSocketNotifier* notifier : ClientSocket()->findChildren<QSocketNotifier*>())
            if (notifier->type() == QSocketNotifier::Read)
                return notifier;
        return nullptr;
    }

    // Each line then takes over a millisecond, so that every slice of SliceMs 0 holds one.
    void SlowLines()
    {
        Client->SliceMs = 0;
        Client->MaxSliceMs = 0;
        QObject::connect(Client.get(), &TClientChat::OnMessage,
                         [](TClientChat*, const QString&, TMessageKind) { QThread::usleep(1100); });
    }

    static QByteArray Lines(int from, int to)
    {
        QByteArray lines;
        for (int i = from; i < to; ++i)
            lines += Head(4, 2) + "line " + QByteArray::number(i) + Us;
        return lines;
    }

    static QStringList LineEvents(int from, int to)
    {
        QStringList events;
        for (int i = from; i < to; ++i)
            events.append(QString("message 3 line %1").arg(i));
        return events;
    }

    // Order matters: Options takes its path from Dir, and the client, which points to Options, is
    // destroyed before both.
    QTemporaryDir Dir;
    TOptions Options;
    TLoopbackPeer Peer;
    std::unique_ptr<TClientChat> Client;
    QStringList* Events;
};

TEST_F(TClientChatTest, LoginFrameFirstThenKeepAliveBeforeAcceptance)
{
    // A short period lets two keep-alives arrive within the test; the server never answers, so
    // they don't wait for acceptance.
    Client->KeepAliveTimer->setInterval(50);
    EXPECT_FALSE(Client->KeepAliveTimer->isActive());
    Client->Connect();
    ASSERT_TRUE(Peer.WaitForClient());
    // The third field is empty: two RS follow each other after the nick.
    ASSERT_EQ(Peer.Take(LoginFrame().size()), LoginFrame());
    EXPECT_EQ(Peer.Take(3), Head(4, 12) + Us);
    EXPECT_EQ(Peer.Take(3), Head(4, 12) + Us);
    EXPECT_EQ(*Events, QStringList{"connecting"});
}

TEST_F(TClientChatTest, SocketIsTunedForChat)
{
    ConnectClient(false);
#if defined(Q_OS_LINUX)
    const int fd = ClientSocket()->Descriptor();
    int noDelay = 0;
    socklen_t noDelaySize = sizeof noDelay;
    ASSERT_EQ(getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, &noDelaySize), 0);
    EXPECT_EQ(noDelay, 1);
    unsigned int userTimeout = 0;
    socklen_t size = sizeof userTimeout;
    ASSERT_EQ(getsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeout, &size), 0);
    // A vanished peer is noticed within two keep-alive periods: one to send, one to give up.
    EXPECT_EQ(userTimeout, 60000u);
    int keepAlive = 0;
    size = sizeof keepAlive;
    ASSERT_EQ(getsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &keepAlive, &size), 0);
    EXPECT_EQ(keepAlive, 1);
#endif
}

TEST_F(TClientChatTest, SendsExactFrames)
{
    ConnectClient();
    struct TCase
    {
        const char* Name;
        std::function<void()> Send;
        QByteArray Expected;
    };
    const QByteArray nick = Cp("Вася");
    // Except for the keep-alive, each body begins with the channel, and spoken lines carry the
    // nick inside the text. Only the basic kind puts the font and Gs before it. Separators and NUL
    // typed by the user are dropped, because they would otherwise split or end the frame: "a", Rs,
    // Us, Gs, NUL, "b" goes out as "ab".
    const std::vector<TCase> cases = {
        {"basic", [&] { Client->SendLine(mkBasic, QString::fromUtf8("всем привет")); },
         Head(4, 1) + kChannel + Rs + "Arial|255|10|b" + Gs + nick + ": " + Cp("всем привет") + Us},
        {"whisper", [&] { Client->SendLine(mkWhisper, "psst"); },
         Head(4, 2) + kChannel + Rs + nick + ": psst" + Us},
        {"think", [&] { Client->SendLine(mkThink, "hm"); }, Head(4, 3) + kChannel + Rs + nick + ": hm" + Us},
        {"shout", [&] { Client->SendLine(mkShout, "HEY"); },
         Head(4, 4) + kChannel + Rs + nick + ": HEY" + Us},
        {"pasted control bytes",
         [&] { Client->SendLine(mkBasic, QString::fromUtf8("a" + Rs + Us + Gs) + QChar(0) + "b"); },
         Head(4, 1) + kChannel + Rs + "Arial|255|10|b" + Gs + nick + ": ab" + Us},
        {"request", [&] { Client->SendRequest("17"); }, Head(4, 5) + kChannel + Rs + "17" + Us},
        {"private", [&] { Client->SendPrivate("17", QString::fromUtf8("тайна")); },
         Head(4, 6) + kChannel + Rs + "17" + Rs + Cp("тайна") + Us},
        {"user info", [&] { Client->SendUserInfo(QString::fromUtf8("Петя"), "dog.gif"); },
         Head(4, 13) + kChannel + Rs + Cp("Петя") + Rs + "dog.gif" + Us},
        {"status", [&] { Client->SendStatus(usGrayed); }, Head(4, 14) + kChannel + Rs + "g" + Us},
        {"keep-alive", [&] { Client->SendKeepAlive(); }, Head(4, 12) + Us},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Send();
        // Exactly the expected number of bytes is taken, so a surplus byte would shift the next
        // case and fail there.
        EXPECT_EQ(Peer.Take(c.Expected.size()), c.Expected);
    }
    // Kinds without a frame send nothing: the next bytes are those of the following request.
    for (TMessageKind kind : {mkPrivate, mkRequest, mkSystem})
        Client->SendLine(kind, "text");
    Client->SendRequest("1");
    const QByteArray request = Head(4, 5) + kChannel + Rs + "1" + Us;
    EXPECT_EQ(Peer.Take(request.size()), request);
}

TEST_F(TClientChatTest, NothingIsSentWhileNotConnected)
{
    Client->SendStatus(usSleep);
    Client->SendUserInfo("x", "y");
    Client->SendLine(mkBasic, "x");
    Client->SendRequest("1");
    Client->SendPrivate("1", "x");
    Client->SendKeepAlive();
    Client->Connect();
    ASSERT_TRUE(Peer.WaitForClient());
    // The login is the first thing on the new connection, so the calls above were neither sent nor
    // kept for later.
    EXPECT_EQ(Peer.Take(LoginFrame().size()), LoginFrame());
}

// A stream of frames gives the same events however TCP cuts it into reads.
TEST_F(TClientChatTest, EverySplitPointGivesTheSameEvents)
{
    ConnectClient();
    // Nine frames give eight events, as the 4, 7 frame raises none. The word "system" before Gs
    // turns a line into kind 6 and is removed, while a font stays in the text with kind 0. Status
    // letters g and s are logged as 1 and 6.
    const QByteArray stream = Head(4, 1) + "Arial|0|10|" + Gs + Cp("Аня: привет") + Us + Head(4, 1) +
                              "system" + Gs + Cp("Сервер") + Us + Head(4, 9) + "Ann" + Gs + "1" + Gs +
                              "a.gif" + Gs + "g" + Rs + "Bob" + Gs + "2" + Us + Head(4, 14) + "99" + Rs +
                              "s" + Us + Head(4, 13) + "1" + Rs + "Anna" + Rs + "b.gif" + Us + Head(4, 6) +
                              "2" + Rs + "hi" + Us + Head(5, 5) + "A" + Rs + "B" + Us + Head(4, 7) +
                              "ignored" + Us + Head(4, 5) + "1" + Us;
    const QStringList expected = {
        QString::fromUtf8("message 0 Arial|0|10|" + Gs + "Аня: привет"),
        QString::fromUtf8("message 6 Сервер"),
        "users Ann,1,a.gif,1;Bob,2,,0",
        "status 99 6",
        "info 1 b.gif Anna",
        "private 2 hi",
        "channels A|B",
        "request 1",
    };
    // Cut 0 sends everything at once; the later cuts fall at each byte, so also between the two
    // head bytes and right before Us.
    for (int cut = 0; cut < stream.size(); ++cut) {
        SCOPED_TRACE(cut);
        Events->clear();
        ASSERT_TRUE(SendInReads(stream, {cut}));
        ASSERT_TRUE(WaitForEvents(expected.size()));
        ASSERT_EQ(*Events, expected);
    }
    Events->clear();
    std::vector<int> everyByte;
    for (int cut = 1; cut < stream.size(); ++cut)
        everyByte.push_back(cut);
    ASSERT_TRUE(SendInReads(stream, everyByte));
    ASSERT_TRUE(WaitForEvents(expected.size()));
    EXPECT_EQ(*Events, expected);
}

TEST_F(TClientChatTest, RefusedConnectionEventOrder)
{
    quint16 closedPort = 0;
    {
        // Port 0 lets the system choose a free port; closing the probe leaves that port without a
        // listener.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    Client->Port = closedPort;
    Client->Connect();
    ASSERT_TRUE(WaitForEvent("disconnect"));
    // 10061 is the Winsock number for a refused connection, expected here whatever the platform.
    // The text comes first, then the code, then the disconnect.
    const QStringList expected = {"connecting", "message 6 " + QString::fromUtf8("Ошибка. ErrorCode:10061"),
                                  "error 10061", "disconnect"};
    EXPECT_EQ(*Events, expected);
    // The client can try again.
    Events->clear();
    Client->Port = Peer.Port();
    ConnectClient();
}

// No name lookup and no shorthand: only four decimal parts reach the socket.
TEST_F(TClientChatTest, HostNamesAndMalformedAddressesFailWithoutLookup)
{
    const QStringList expected = {"connecting", "message 6 " + QString::fromUtf8("Ошибка. ErrorCode:10049"),
                                  "error 10049", "disconnect"};
    for (const char* address : {"localhost", "example.invalid", "127.1", "0x7f.0.0.1", "127.0.0.01",
                                "1.2.3.256", "::1", " 127.0.0.1", "127.0.0.1.", "127.0.0.1:10543"}) {
        SCOPED_TRACE(address);
        Events->clear();
        Options.SetValue("Chat|AddressServer", address);
        Client->Connect();
        // Reported after Connect returns, as a socket would.
        EXPECT_EQ(*Events, QStringList{"connecting"});
        ASSERT_TRUE(WaitForEvent("disconnect"));
        EXPECT_EQ(*Events, expected);
    }
    EXPECT_EQ(Peer.ClientsAccepted(), 0);
}

TEST_F(TClientChatTest, EmptyAddressRaisesDisconnectThenThrows)
{
    // Unlike a malformed address, an empty one is reported inside the call: the disconnect is
    // raised, then the exception leaves Connect, and "connecting" never appears.
    Options.SetValue("Chat|AddressServer", "");
    try {
        Client->Connect();
        FAIL() << "Connect returned";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "No address specified");
    }
    EXPECT_EQ(*Events, QStringList{"disconnect"});
}

TEST_F(TClientChatTest, LoginAcceptedRaisesConnectWithPeerAddress)
{
    Client->Connect();
    ASSERT_TRUE(Peer.WaitForClient());
    Peer.Take(LoginFrame().size());
    Peer.Send(Head(3, 1) + Cp("добро") + Rs + "x" + Us);
    ASSERT_TRUE(WaitForEvent("connect 127.0.0.1"));
    // Only the first field of the reply is kept, decoded from CP1251; the event carries the
    // address instead.
    EXPECT_EQ(Client->LoginReply, QString::fromUtf8("добро"));
    EXPECT_EQ(*Events, (QStringList{"connecting", "connect 127.0.0.1"}));
}

TEST_F(TClientChatTest, ConnectWhileOnlineDoesNothing)
{
    ConnectClient();
    Client->Connect();
    EXPECT_TRUE(Peer.NothingMoreArrives(kQuietPeriod));
    EXPECT_EQ(Peer.ClientsAccepted(), 1);
    EXPECT_TRUE(Events->isEmpty());
}

TEST_F(TClientChatTest, CloseOrderThenUserListInOneRead)
{
    ConnectClient();
    // Both frames come together. After the server's order to close, the client still handles what
    // it already received, so the user list follows the disconnect; a Disconnect call by the user
    // drops such frames instead.
    Peer.Send(Head(3, 4) + Us + Head(4, 9) + "Ann" + Gs + "1" + Rs + "Bob" + Gs + "2" + Us);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Events->size() >= 3; }, kTimeout));
    const QStringList expected = {"disconnect", "message 6 " + QString::fromUtf8("У вас твит ... :o[]"),
                                  "users Ann,1,,0;Bob,2,,0"};
    EXPECT_EQ(*Events, expected);
    EXPECT_EQ(Client->Users.Count(), 2);
    EXPECT_TRUE(Peer.WaitForClose());
}

TEST_F(TClientChatTest, ErrorFrameClosesAndShowsTheServersText)
{
    ConnectClient();
    Peer.Send(Head(20, 7) + Cp("Ник занят") + Rs + "x" + Us);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Events->size() >= 2; }, kTimeout));
    EXPECT_EQ(*Events, (QStringList{"disconnect", "message 6 " + QString::fromUtf8("Ошибка: Ник занят")}));
    EXPECT_TRUE(Peer.WaitForClose());
}

TEST_F(TClientChatTest, FailingSlotCostsOneFrameOnly)
{
    ConnectClient();
    int calls = 0;
    // The log's slot has run by then, so line "one" is recorded although this one throws. The
    // exception must end the handling of that frame only: calls reaches 2 and the request arrives.
    QObject::connect(Client.get(), &TClientChat::OnMessage, [&](TClientChat*, const QString&, TMessageKind) {
        if (++calls == 1)
            throw std::runtime_error("slot failed");
    });
    Peer.Send(Head(4, 2) + "one" + Us + Head(4, 2) + "two" + Us + Head(4, 5) + "7" + Us);
    ASSERT_TRUE(WaitForEvent("request 7"));
    EXPECT_EQ(*Events, (QStringList{"message 3 one", "message 3 two", "request 7"}));
    EXPECT_EQ(calls, 2);
}

TEST_F(TClientChatTest, ServerClosingIsADisconnectNotAnError)
{
    ConnectClient();
    // The frame sent just before the close is still handled, before the disconnect.
    Peer.Send(Head(4, 5) + "7" + Us);
    Peer.Close();
    ASSERT_TRUE(WaitForEvent("disconnect"));
    EXPECT_EQ(*Events, (QStringList{"request 7", "disconnect"}));
}

TEST_F(TClientChatTest, DisconnectClosesAndRaisesDisconnectOnce)
{
    ConnectClient();
    Client->SendRequest("5");
    Client->Disconnect();
    EXPECT_EQ(*Events, QStringList{"disconnect"});
    EXPECT_TRUE(Peer.WaitForClose());
    // What was sent before the close still went out.
    const QByteArray request = Head(4, 5) + kChannel + Rs + "5" + Us;
    EXPECT_EQ(Peer.Take(request.size()), request);
    Client->Disconnect();
    // One turn of the loop gives a late second signal the chance to show.
    QTest::qWait(0);
    EXPECT_EQ(*Events, QStringList{"disconnect"});
}

// The loop gets its turn between slices; meanwhile the socket reads nothing, and reads again once
// the frames are handled.
TEST_F(TClientChatTest, BurstIsHandledInSlicesWhileReadingPauses)
{
    ConnectClient();
    SlowLines();
    constexpr int kLines = 60;
    // One sample per turn of the event loop: how many lines were handled, and whether the socket
    // was reading.
    struct TTick
    {
        qsizetype Handled;
        bool Reading;
    };
    std::vector<TTick> ticks;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        QSocketNotifier* notifier = ReadNotifier();
        ticks.push_back({Events->size(), notifier && notifier->isEnabled()});
    });
    ticker.start();
    Peer.Send(Lines(0, kLines));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Events->size() == kLines; }, kTimeout));
    ticker.stop();
    EXPECT_EQ(*Events, LineEvents(0, kLines));
    int between = 0;
    for (const TTick& tick : ticks) {
        // Before the first line and after the last, reading may be on, so only samples in between
        // count.
        if (tick.Handled == 0 || tick.Handled == kLines)
            continue;
        ++between;
        EXPECT_FALSE(tick.Reading) << "after " << tick.Handled << " lines";
    }
    // With one line per slice there are about 59 gaps between 60 lines; fewer than 31 samples
    // would point to several lines being handled in one turn.
    EXPECT_GT(between, kLines / 2);
    QTest::qWait(0);
    ASSERT_NE(ReadNotifier(), nullptr);
    EXPECT_TRUE(ReadNotifier()->isEnabled());
    Peer.Send(Lines(kLines, kLines + 1) + Head(4, 5) + "7" + Us);
    ASSERT_TRUE(WaitForEvent("request 7"));
    Peer.Close();
    ASSERT_TRUE(WaitForEvent("disconnect"));
    EXPECT_EQ(Events->mid(kLines), (QStringList{"message 3 line 60", "request 7", "disconnect"}));
}

// A handler that runs the event loop lets the close be read while later frames still wait: they
// come first, and the disconnect after them.
TEST_F(TClientChatTest, FramesWaitingAtTheCloseComeBeforeTheDisconnect)
{
    ConnectClient();
    bool first = true;
    QObject::connect(Client.get(), &TClientChat::OnMessage, [&](TClientChat*, const QString&, TMessageKind) {
        // Only the first line waits; exchange clears the flag before the nested loop starts, so
        // lines handled later return at once.
        if (std::exchange(first, false))
            QTest::qWait(kQuietPeriod);
    });
    Peer.Send(Lines(0, 5));
    Peer.Close();
    ASSERT_TRUE(WaitForEvent("disconnect"));
    EXPECT_EQ(*Events, LineEvents(0, 5) << "disconnect");
}

// What the user left is not shown any more, and nothing of it comes later.
TEST_F(TClientChatTest, DisconnectDropsFramesNotYetHandled)
{
    ConnectClient();
    SlowLines();
    Peer.Send(Lines(0, 40));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Events->size() >= 3; }, kTimeout));
    Client->Disconnect();
    const qsizetype handled = Events->size();
    EXPECT_LT(handled, 40);
    QTest::qWait(kQuietPeriod);
    EXPECT_EQ(*Events, LineEvents(0, int(handled) - 1) << "disconnect");
}

TEST_F(TClientChatTest, DestroyingWhileOnlineClosesWithoutDisconnect)
{
    ConnectClient();
    // The log is deleted with the client, so a flag of the test's own records the signal.
    bool disconnected = false;
    QObject::connect(Client.get(), &TClientChat::OnDisconnect, [&](TClientChat*) { disconnected = true; });
    Client.reset();
    EXPECT_TRUE(Peer.WaitForClose());
    EXPECT_FALSE(disconnected);
}

TEST_F(TClientChatTest, LoginNotAcceptedInTimeClosesTheAttempt)
{
    // Set before Connect, which starts the wait; the server takes the login and stays silent. The
    // attempt then ends like a failed connection: text, code, disconnect.
    Client->LoginTimeout = 200;
    ConnectClient(false);
    ASSERT_TRUE(WaitForEvent("disconnect"));
    const QStringList expected = {"message 6 " + QString::fromUtf8("Ошибка. ErrorCode:10060"), "error 10060",
                                  "disconnect"};
    EXPECT_EQ(*Events, expected);
    EXPECT_TRUE(Peer.WaitForClose());
}

// The two default periods, scaled down together: a server that never accepts still receives the
// keep-alives of the waiting attempt before the time-out ends it.
TEST_F(TClientChatTest, DefaultLoginTimeOutOutlastsTwoKeepAlives)
{
    // Both periods are divided by the same number, so their ratio, which is what the test checks,
    // stays that of the defaults.
    constexpr int kScale = 100;
    Client->KeepAliveTimer->setInterval(Client->KeepAliveTimer->interval() / kScale);
    Client->LoginTimeout /= kScale;
    ConnectClient(false);
    const QByteArray keepAlive = Head(4, 12) + Us;
    EXPECT_EQ(Peer.Take(2 * keepAlive.size()), keepAlive + keepAlive);
    EXPECT_TRUE(Events->isEmpty()) << Events->join(", ").toStdString();
    ASSERT_TRUE(WaitForEvent("disconnect"));
    EXPECT_TRUE(Events->contains("error 10060")) << Events->join(", ").toStdString();
}

TEST_F(TClientChatTest, AcceptedLoginStopsTheTimeOut)
{
    Client->LoginTimeout = 200;
    ConnectClient();
    EXPECT_FALSE(QTest::qWaitFor([&] { return !Events->isEmpty(); }, 400));
}

// Qt reads at most 64 KiB ahead: a big roster and a runaway frame still pass, and what follows
// them is handled.
TEST_F(TClientChatTest, LargeFramesPassTheBoundedReadBuffer)
{
    ConnectClient();
    QByteArray users = Head(4, 9);
    // The roster comes to about 2 MB, far more than the read buffer. Entries are joined by Rs,
    // with none before the first.
    for (int i = 0; i < 100000; ++i)
        users += (i ? Rs : QByteArray()) + "user" + QByteArray::number(i) + Gs + QByteArray::number(i) + Gs +
                 "a.gif";
    users += Us;
    // 3 << 20 is 3 MiB of "x" without a separator. It raises no event and ends at its Us, so
    // Events holds two lines: the user list and the request.
    const QByteArray runaway(3 << 20, 'x');
    Peer.Send(users + runaway + Us + Head(4, 5) + "after" + Us);
    ASSERT_TRUE(WaitForEvent("request after"));
    EXPECT_EQ(Client->Users.Count(), 100000);
    EXPECT_EQ(Client->Users[99999]->Nick, "user99999");
    EXPECT_EQ(Events->size(), 2);
}

TEST_F(TClientChatTest, UnknownIdsStillReachTheOwner)
{
    ConnectClient();
    Peer.Send(Head(4, 9) + "Ann" + Gs + "1" + Us + Head(4, 13) + "nobody" + Rs + "N" + Rs + "a.gif" + Us +
              Head(4, 14) + "nobody" + Rs + "d" + Us);
    ASSERT_TRUE(WaitForEvent("status nobody 4"));
    // Info and status for an id not in the list are passed on all the same, but no user is added
    // or changed: the lookup stays null and Ann keeps her nick.
    EXPECT_EQ(Events->at(1), "info nobody a.gif N");
    EXPECT_EQ(Client->Users.FindById("nobody"), nullptr);
    EXPECT_EQ(Client->Users[0]->Nick, "Ann");
}
} // namespace
