#pragma once

#include <QByteArray>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// The server side of one client connection on loopback: records every byte the client sends and
// sends chosen frames back.
class TLoopbackPeer : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTimeoutMs = 5000;

    TLoopbackPeer();

    quint16 Port() const { return FServer.serverPort(); }
    // Waits for the count-th connection since the peer started; later frames go to it.
    bool WaitConnected(int count = 1);
    // Waits until the bytes received so far contain `bytes` after the read mark, then moves the mark
    // past them.
    bool WaitFor(const QByteArray& bytes);
    const QByteArray& Received() const { return FReceived; }
    // Everything received after the read mark.
    QByteArray Unread() const { return FReceived.mid(FMark); }
    void Send(const QByteArray& bytes);
    void Close();

private:
    QTcpServer FServer;
    QPointer<QTcpSocket> FSocket;
    QByteArray FReceived;
    qsizetype FMark = 0;
    int FConnections = 0;
};
