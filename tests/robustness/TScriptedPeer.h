#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

// The server side of a fault test: accepts clients on a loopback port one after another, records
// what the newest one sends, and can stall, reset or flood it. Every wait is bounded.
class TScriptedPeer : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTimeoutMs = 10000;

    explicit TScriptedPeer(const QHostAddress& address = QHostAddress::LocalHost);

    // Listens on a socket made elsewhere (in another network namespace) instead.
    bool AdoptListener(qintptr descriptor);
    quint16 Port() const { return FServer.serverPort(); }
    // The next client; the one before it is forgotten.
    bool WaitForClient();
    QTcpSocket* Client() const { return FClient; }

    // Waits until at least count bytes arrived since the last Take, then hands them all over.
    QByteArray Take(qsizetype count);
    QByteArray Received() const { return FReceived; }
    void Send(const QByteArray& bytes);
    // Waits until Qt handed everything sent to the kernel.
    bool Flushed();
    // Sends total bytes of 'x' with at most a chunk in flight, running the loop meanwhile and calling
    // sample after each chunk; false when the client stopped taking them.
    bool Flood(qint64 total, const std::function<void()>& sample);
    // Reads nothing more from now on, so the kernel's buffers fill and the client's sends back up.
    void Stall();
    void Resume();
    // Closes with a reset instead of a FIN.
    void Reset();

private:
    void Accepted();
    void Read();

    QTcpServer FServer;
    QTcpSocket* FClient = nullptr;
    QByteArray FReceived;
    bool FStalled = false;
};
