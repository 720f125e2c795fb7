#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <vector>

class TTcpConnection;

// The server side of a test: accepts one client on loopback, records every byte it receives and
// sends bytes in chosen reads. Every wait is bounded.
class TLoopbackPeer : public QObject
{
    Q_OBJECT

public:
    static constexpr int Timeout = 5000;

    TLoopbackPeer();

    quint16 Port() const { return FServer.serverPort(); }
    bool WaitForClient();
    // Waits until at least `count` bytes arrived since the last Take, then hands them all over.
    QByteArray Take(int count);
    bool NothingMoreArrives(int waitMs);
    void Send(const QByteArray& bytes);
    // Each piece arrives as a read of its own at `reader`, the client's end of the connection.
    bool SendInReads(const QByteArray& stream, const std::vector<int>& cuts, TTcpConnection* reader);
    bool WaitForClose();
    QTcpSocket* Client() const { return FClient; }
    bool HasPendingConnection() const { return FServer.hasPendingConnections(); }

private:
    QTcpServer FServer;
    QTcpSocket* FClient = nullptr;
    QByteArray FReceived;
    bool FClosed = false;
};
