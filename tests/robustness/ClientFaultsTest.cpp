// The chat client against a misbehaving server on loopback: resets, stalls, endless frames, and texts
// that would forge frames.
#include "Codec.h"
#include "Printers.h"
#include "ProcessMemory.h"
#include "SeparatorBytes.h"
#include "TClientRig.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

namespace {
constexpr int kTimeoutMs = TLoopbackPeer::kTimeoutMs;

TEST(ClientFaultsTest, ResetInTheMiddleOfAFrameDisconnectsAndAReconnectStartsClean)
{
    TClientRig rig;
    ASSERT_TRUE(rig.ConnectClient());
    rig.Peer.Send(TClientRig::Frame(4, 1, "Arial|0|10|" + Gs + "bob: one") + "\x04\x01" + "Arial|0|10|" + Gs +
                  "bob: cut sh");
    ASSERT_TRUE(rig.Peer.Flushed());
    QSignalSpy lines(rig.Client.get(), &TClientChat::OnMessage);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lines.size() == 1; }, kTimeoutMs));
    rig.Peer.Reset();
    ASSERT_TRUE(rig.WaitForEvent("disconnect"));
    EXPECT_EQ(rig.Events.count("disconnect"), 1);

    rig.Events.clear();
    ASSERT_TRUE(rig.ConnectClient());
    rig.Peer.Send(TClientRig::Frame(4, 2, "bob: whole"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lines.size() >= 2; }, kTimeoutMs));
    // The cut frame of the old connection must not prefix the first one of the new.
    EXPECT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(1).at(1).toString(), "bob: whole");
    EXPECT_EQ(lines.at(1).at(2).value<TMessageKind>(), mkWhisper);
}

// A server that neither reads nor answers the login: the loop keeps running, keep-alives keep going
// out, and the attempt ends with the login time-out.
TEST(ClientFaultsTest, StalledServerKeepsTheLoopRunningAndKeepAlivesGoing)
{
    constexpr int kKeepAliveMs = 50;
    constexpr int kLoginTimeoutMs = 2500;
    TClientRig rig;
    rig.Client->LoginTimeout = kLoginTimeoutMs;
    rig.Client->KeepAliveTimer->setInterval(kKeepAliveMs);
    ASSERT_TRUE(rig.ConnectClient(false));
    rig.Peer.Stall();
    QSignalSpy ticks(rig.Client->KeepAliveTimer, &QTimer::timeout);
    TStallMeter meter;
    // What a user types meanwhile waits behind the stall.
    for (int i = 0; i < 100; ++i)
        rig.Client->SendLine(mkBasic, QString(1000, u'x'));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.size() >= 20; }, kTimeoutMs));
    EXPECT_TRUE(rig.Events.isEmpty());

    rig.Peer.Resume();
    const QByteArray keepAlive = TClientRig::Frame(4, 12, {});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return rig.Peer.Received().count(keepAlive) >= ticks.size(); }, kTimeoutMs));
    // Every line and every keep-alive arrives once the server reads again.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return rig.Peer.Received().count(US) >= 100 + rig.Peer.Received().count(keepAlive); },
        kTimeoutMs));
    EXPECT_EQ(rig.Peer.Received().count(US), 100 + rig.Peer.Received().count(keepAlive));
    ASSERT_TRUE(rig.WaitForEvent("disconnect", kLoginTimeoutMs + kTimeoutMs));
    EXPECT_EQ(rig.Events.first(), "system " + QString::fromUtf8("Ошибка. ErrorCode:10060"));
    std::printf("the loop stalled at most %lld ms while the server stalled\n",
                static_cast<long long>(meter.LongestGapMs()));
    // Only a frozen loop fails; the figure against the 50 ms target is printed above.
    if (!kUnderSanitizer) {
        EXPECT_LT(meter.LongestGapMs(), 1000);
    }
}

// Without a cap only the kernel's give-up time (the keep-alive interval) would bound the queue, and a
// fast sender would pile up whatever it sends until then.
TEST(ClientFaultsTest, StalledServerQueueStaysBoundedInBytes)
{
    constexpr qsizetype kLine = 60 * 1024;
    constexpr int kLines = 1000; // 60 MB, far past what the kernel buffers hold
    constexpr qint64 kQueueBound = 8 << 20;
    TClientRig rig;
    rig.Client->KeepAliveTimer->setInterval(60000);
    ASSERT_TRUE(rig.ConnectClient());
    rig.Events.clear();
    rig.Peer.Stall();
    const QString text(kLine, u'x');
    qint64 mostQueued = 0;
    for (int i = 0; i < kLines && rig.Events.isEmpty(); ++i) {
        rig.Client->SendLine(mkBasic, text);
        QTest::qWait(0);
        if (TTcpConnection* socket = rig.ClientSocket())
            mostQueued = std::max(mostQueued, socket->BytesToWrite());
    }
    std::printf("at most %lld KiB waited in the client's send queue\n",
                static_cast<long long>(mostQueued / 1024));
    EXPECT_LE(mostQueued, kQueueBound);
    // The attempt fails as a socket out of buffer space does: the error line, then the disconnect.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.Events.contains("disconnect"); }, kTimeoutMs));
    EXPECT_EQ(rig.Events.first(), "system " + QString::fromUtf8("Ошибка. ErrorCode:10055"));
}

// The client holds at most the limit of the unfinished frame's kind, whatever follows; the frame is
// dropped and the ones after it are handled.
TEST(ClientFaultsTest, HundredMegabytesWithoutATerminatorCostBoundedMemory)
{
    constexpr qint64 kFlood = 100LL << 20;
    const struct
    {
        const char* Name;
        int Code;
        qint64 Bound;
    } cases[] = {{"line", 2, 8LL << 20}, {"user list", 9, 40LL << 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TClientRig rig;
        ASSERT_TRUE(rig.ConnectClient());
        QSignalSpy lines(rig.Client.get(), &TClientChat::OnMessage);
        rig.Peer.Send(TClientRig::Frame(4, 2, "bob: before") + char(4) + char(c.Code));
        const qint64 before = ResidentBytes();
        qint64 peak = before;
        ASSERT_TRUE(rig.Peer.Flood(kFlood, [&] { peak = std::max(peak, ResidentBytes()); }));
        rig.Peer.Send(Us + TClientRig::Frame(4, 3, "bob: after"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return lines.size() == 2; }, kTimeoutMs));
        EXPECT_EQ(lines.at(0).at(1).toString(), "bob: before");
        EXPECT_EQ(lines.at(1).at(1).toString(), "bob: after");
        EXPECT_TRUE(rig.Events.filter("disconnect").isEmpty());
        std::printf("resident memory grew by %lld KiB while 100 MiB of an unfinished %s arrived\n",
                    static_cast<long long>((peak - before) / 1024), c.Name);
        if (!kUnderSanitizer) {
            EXPECT_LT(peak - before, c.Bound);
        }
    }
}

// Bytes 0, 29, 30 and 31 in anything the user types or sets never reach the wire, wherever they stand.
TEST(ClientFaultsTest, ControlBytesInTextsNeverReachTheWire)
{
    const QString dirty = QString::fromUtf8("a" + Us + "b" + Rs + "c" + Gs + "d") + QChar(0) + "e";
    TClientRig rig;
    rig.Options.SetValue("Chat|NickName", dirty);
    rig.Options.SetValue("Chat|Avatar", dirty);
    rig.Options.SetValue("Messages|EnterMsg", dirty);
    rig.Options.SetValue("Messages|ExitMsg", dirty);
    rig.Options.SetValue("Font|Basic", dirty);
    rig.Client->Connect();
    ASSERT_TRUE(rig.Peer.WaitForClient());
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.Peer.Received().contains(US); }, kTimeoutMs));
    rig.Peer.Send(TClientRig::Frame(3, 1, "welcome"));
    ASSERT_TRUE(rig.WaitForEvent("connect"));
    rig.Client->SendLine(mkBasic, dirty);
    rig.Client->SendLine(mkWhisper, dirty);
    rig.Client->SendLine(mkShout, dirty);
    rig.Client->SendLine(mkThink, dirty);
    rig.Client->SendRequest(dirty);
    rig.Client->SendPrivate(dirty, dirty);
    rig.Client->SendUserInfo(dirty, dirty);

    struct TExpected
    {
        int Class, Code, Fields, SubFields;
    };
    const TExpected expected[] = {{3, 1, 6, 0}, {4, 1, 2, 1}, {4, 2, 2, 0}, {4, 4, 2, 0},
                                  {4, 3, 2, 0}, {4, 5, 2, 0}, {4, 6, 3, 0}, {4, 13, 3, 0}};
    QByteArray wire = rig.Peer.Take(1);
    (void)QTest::qWaitFor(
        [&] { return (wire += rig.Peer.Take(0)).count(US) >= qsizetype(std::size(expected)); }, kTimeoutMs);
    EXPECT_FALSE(wire.contains('\0'));
    const QList<QByteArray> frames = wire.split(US);
    ASSERT_EQ(frames.size(), qsizetype(std::size(expected)) + 1);
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const QByteArray& frame = frames[qsizetype(i)];
        ASSERT_GE(frame.size(), 2);
        EXPECT_EQ(frame[0], expected[i].Class);
        EXPECT_EQ(frame[1], expected[i].Code);
        EXPECT_EQ(frame.count(RS) + 1, expected[i].Fields);
        EXPECT_EQ(frame.count(GS), expected[i].SubFields);
        EXPECT_TRUE(frame.contains("abcde"));
    }
}
} // namespace
