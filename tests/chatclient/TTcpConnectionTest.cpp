// The client's connection against a Qt peer on loopback: what the chat client relies on beyond
// plain delivery, which its own tests cover.
#include "TTcpConnection.h"

#include "TLoopbackPeer.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

namespace {
constexpr quint32 kLoopback = 0x7F000001;
// Long enough for the reads a connection that did not pause would make next, on loopback.
constexpr int kFurtherReadsMs = 200;

class TTcpConnectionTest : public testing::Test
{
protected:
    void ConnectToPeer()
    {
        QSignalSpy connected(&Connection, &TTcpConnection::Connected);
        Connection.ConnectTo(kLoopback, Peer.Port());
        ASSERT_TRUE(Peer.WaitForClient());
        ASSERT_TRUE(connected.size() > 0 || connected.wait(TLoopbackPeer::kTimeoutMs));
        EXPECT_EQ(Connection.PeerAddress(), QStringLiteral("127.0.0.1"));
    }

    TLoopbackPeer Peer;
    TTcpConnection Connection;
    QSignalSpy Failed{&Connection, &TTcpConnection::Failed};
    QSignalSpy Disconnected{&Connection, &TTcpConnection::Disconnected};
};

TEST_F(TTcpConnectionTest, RefusedConnectFailsAfterTheCallHasReturned)
{
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    Connection.ConnectTo(kLoopback, closedPort);
    EXPECT_EQ(Failed.size(), 0);
    ASSERT_TRUE(Failed.wait(TLoopbackPeer::kTimeoutMs));
    EXPECT_EQ(Failed.at(0).at(0).toInt(), 10061);
    EXPECT_EQ(Connection.State(), TTcpConnection::TState::Unconnected);
}

// As with Qt's sockets, a reset is how some peers close: no error line for the user.
TEST_F(TTcpConnectionTest, PeerResetOfAnOpenConnectionReadsAsItsClose)
{
    ConnectToPeer();
    ASSERT_TRUE(Peer.Reset());
    ASSERT_TRUE(Disconnected.wait(TLoopbackPeer::kTimeoutMs));
    EXPECT_EQ(Failed.size(), 0);
}

TEST_F(TTcpConnectionTest, BytesBeforeAnOrderlyCloseStayReadable)
{
    ConnectToPeer();
    Peer.Send("last words");
    Peer.Close();
    ASSERT_TRUE(Disconnected.wait(TLoopbackPeer::kTimeoutMs));
    EXPECT_EQ(Connection.ReadAll(), QByteArray("last words"));
    EXPECT_EQ(Failed.size(), 0);
}

// A slot that runs a nested event loop leaves the bytes unread; memory must not follow the sender.
TEST_F(TTcpConnectionTest, ReadingPausesWhileTheReadAheadWaitsUnread)
{
    ConnectToPeer();
    QByteArray stream(1 << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < stream.size(); ++i)
        stream[i] = char(i * 7 % 251);
    Peer.Send(stream);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Connection.BytesAvailable() >= TTcpConnection::kReadAhead; },
                                TLoopbackPeer::kTimeoutMs));
    EXPECT_FALSE(QTest::qWaitFor([&] { return Connection.BytesAvailable() > TTcpConnection::kReadAhead; },
                                 kFurtherReadsMs));
    EXPECT_EQ(Connection.BytesAvailable(), TTcpConnection::kReadAhead);
    QByteArray received;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            received += Connection.ReadAll();
            return received.size() >= stream.size();
        },
        TLoopbackPeer::kTimeoutMs));
    EXPECT_EQ(received, stream);
}
} // namespace
