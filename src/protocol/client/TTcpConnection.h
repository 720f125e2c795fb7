#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

// One outgoing IPv4 TCP connection on the thread's event loop, over the system's sockets. The client
// needs no more than this of a socket, and Qt Network's loading cost every start-up about 2.5 ms.
// Failures come as Windows Sockets numbers (see WsaErrors.h), always after the call that met them
// has returned.
class TTcpConnection : public QObject
{
    Q_OBJECT

public:
    enum class TState
    {
        Unconnected,
        Connecting,
        Connected
    };
    // What is read ahead of the client; reading pauses while this much waits unread.
    static constexpr qint64 kReadAhead = 64 * 1024;

    explicit TTcpConnection(QObject* parent = nullptr);
    // Closes without a signal.
    ~TTcpConnection() override;

    void ConnectTo(quint32 address, quint16 port);
    // Closes at once, unsent bytes and all, without a signal.
    void Abort();
    // Hands the system what it takes now, without waiting.
    void Flush();
    void Write(const char* data, qint64 size);
    QByteArray ReadAll();
    // While paused nothing more is taken from the system, so a sender that outruns the reader is
    // held back by TCP itself.
    void PauseReading(bool paused);

    TState State() const { return FState; }
    qint64 BytesAvailable() const { return FIn.size(); }
    qint64 BytesToWrite() const { return FOut.size() - FOutSent; }
    int Descriptor() const { return FSocket; }
    QString PeerAddress() const;

signals:
    void Connected();
    void ReadyRead();
    // The peer closed the connection (or reset it once it was up).
    void Disconnected();
    void Failed(int wsaCode);

private:
    void Readable();
    void Writable();
    void Lost(int error);
    void LostLater(int error);
    void WatchWrites(bool on);
    void UpdateReading();

    int FSocket = -1;
    TState FState = TState::Unconnected;
    QSocketNotifier* FReadNotifier = nullptr;
    QSocketNotifier* FWriteNotifier = nullptr;
    QByteArray FIn;
    QByteArray FOut;
    qsizetype FOutSent = 0;
    bool FReadPaused = false;
    // Bumped by every close, so that a failure queued for an earlier socket is dropped.
    quint64 FGeneration = 0;
};
