#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

// The far end of a test's connection on loopback. It plays the server, accepting clients one after
// another and talking to the newest, or, after ConnectTo, a client of a real server. It records what
// the connection brings, sends chosen bytes, and can stall, reset or flood it. Every wait is bounded.
class TLoopbackPeer : public QObject
{
    Q_OBJECT

public:
    // Generous for a loaded machine and the sanitizers: a wait that succeeds ends as soon as it can.
    static constexpr int kTimeoutMs = 10000;

    explicit TLoopbackPeer(const QHostAddress& address = QHostAddress::LocalHost);
    ~TLoopbackPeer() override;

    // Listens on a socket made elsewhere (in another network namespace) instead.
    bool AdoptListener(qintptr descriptor);
    quint16 Port() const { return FServer.serverPort(); }
    // Waits for a client no earlier call returned; the one before it is forgotten.
    bool WaitForClient();
    int ClientsAccepted() const { return FAccepted; }
    // Stops listening and connects to the server at `port` instead.
    bool ConnectTo(quint16 port);
    QTcpSocket* Socket() const { return FSocket; }

    void Send(const QByteArray& bytes);
    // Waits until Qt handed everything sent to the kernel.
    bool Flushed();
    // Sends total bytes of 'x' with at most a chunk in flight, running the loop meanwhile and calling
    // sample after each chunk; false when the other end stopped taking them.
    bool Flood(qint64 total, const std::function<void()>& sample);

    // What the newest connection brought since the last Take.
    const QByteArray& Received() const { return FReceived; }
    // Waits until at least count bytes arrived since the last Take, then hands them all over.
    QByteArray Take(qsizetype count);
    // Waits until the bytes after the read mark contain `bytes`, then moves the mark past them.
    bool WaitFor(const QByteArray& bytes);
    // Everything received after the read mark.
    QByteArray Unread() const { return FReceived.mid(FMark); }
    bool NothingMoreArrives(int waitMs);

    // Reads nothing more from now on, so the kernel's buffers fill and the other end's sends back up.
    void Stall();
    void Resume();
    void Close();
    // Closes with a reset instead of a FIN; false when the socket refused the option that makes it.
    bool Reset();
    bool WaitForClose();

private:
    void Adopt(QTcpSocket* socket);
    void Read();

    QTcpServer FServer;
    QPointer<QTcpSocket> FSocket;
    QByteArray FReceived;
    qsizetype FMark = 0;
    int FAccepted = 0;
    int FWaitedFor = 0;
    bool FStalled = false;
    bool FClosed = false;
};
