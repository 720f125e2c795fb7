/*
 * Plays a server on a loopback port the system picks, adding what the newest client socket
 * delivers to one growing buffer. Nothing arrives unless events run, so both waits process them
 * until their condition holds or the time is up. Matches are consumed in order: a wait searches
 * only from where the last successful one ended.
 */
#include "TLoopbackPeer.h"

#include <QDeadlineTimer>
#include <QSignalSpy>

TLoopbackPeer::TLoopbackPeer()
{
    FServer.listen(QHostAddress::LocalHost, 0);
    connect(&FServer, &QTcpServer::newConnection, this, [this] {
        FSocket = FServer.nextPendingConnection();
        ++FConnections;
        connect(FSocket, &QTcpSocket::readyRead, this, [this] { FReceived += FSocket->readAll(); });
    });
}

bool TLoopbackPeer::WaitConnected(int count)
{
    QDeadlineTimer deadline(kTimeoutMs);
    while (FConnections < count && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return FConnections >= count;
}

bool TLoopbackPeer::WaitFor(const QByteArray& bytes)
{
    QDeadlineTimer deadline(kTimeoutMs);
    // Searches the whole unread part each time, so a frame split over several reads is still
    // found.
    while (FReceived.indexOf(bytes, FMark) < 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const qsizetype at = FReceived.indexOf(bytes, FMark);
    if (at < 0)
        return false;
    FMark = at + bytes.size();
    return true;
}

void TLoopbackPeer::Send(const QByteArray& bytes)
{
    if (FSocket) {
        FSocket->write(bytes);
        FSocket->flush();
    }
}

void TLoopbackPeer::Close()
{
    if (FSocket)
        FSocket->disconnectFromHost();
}
