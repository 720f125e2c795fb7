/*
 * Plays the server for connection tests. WaitForClient must succeed before Send or SendInReads, as
 * it sets FClient; from then on the event loop, run by the waiting methods, fills FReceived and
 * sets FClosed. Take empties FReceived, so NothingMoreArrives looks only at bytes that came after
 * it.
 */
#include "TLoopbackPeer.h"

#include "TTcpConnection.h"

#include <QSignalSpy>
#include <QTest>

TLoopbackPeer::TLoopbackPeer()
{
    FServer.listen(QHostAddress::LocalHost, 0);
}

bool TLoopbackPeer::WaitForClient()
{
    if (!FClient && !FServer.waitForNewConnection(Timeout))
        return false;
    if (!FClient) {
        FClient = FServer.nextPendingConnection();
        connect(FClient, &QTcpSocket::readyRead, this, [this] { FReceived += FClient->readAll(); });
        connect(FClient, &QTcpSocket::disconnected, this, [this] { FClosed = true; });
    }
    return true;
}

QByteArray TLoopbackPeer::Take(int count)
{
    (void)QTest::qWaitFor([&] { return FReceived.size() >= count; }, Timeout);
    QByteArray bytes = FReceived;
    FReceived.clear();
    return bytes;
}

bool TLoopbackPeer::NothingMoreArrives(int waitMs)
{
    return !QTest::qWaitFor([&] { return !FReceived.isEmpty(); }, waitMs);
}

void TLoopbackPeer::Send(const QByteArray& bytes)
{
    FClient->write(bytes);
    FClient->flush();
}

bool TLoopbackPeer::SendInReads(const QByteArray& stream, const std::vector<int>& cuts,
                                TTcpConnection* reader)
{
    int from = 0;
    std::vector<int> ends = cuts;
    ends.push_back(static_cast<int>(stream.size()));
    for (int end : ends) {
        // An empty piece would raise no ReadyRead and run into the time-out, so repeated cuts are
        // skipped.
        if (end <= from)
            continue;
        // The spy must exist before Send, or a quick read could be missed.
        QSignalSpy read(reader, &TTcpConnection::ReadyRead);
        Send(stream.mid(from, end - from));
        if (!read.wait(Timeout))
            return false;
        from = end;
    }
    return true;
}

bool TLoopbackPeer::WaitForClose()
{
    return QTest::qWaitFor([&] { return FClosed; }, Timeout);
}
