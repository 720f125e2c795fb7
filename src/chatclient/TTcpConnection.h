#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslError>
#include <QString>

class QSocketNotifier;
class QSslSocket;

// One outgoing TCP connection on the thread's event loop. A plain one is an IPv4 connection over the
// system's sockets, as it always was; an encrypted one goes through QSslSocket and reads, pauses and
// fails the same way, so nothing above it tells them apart but IsEncrypted. Failures come as Windows
// Sockets numbers (see WsaErrors.h), always after the call that met them has returned.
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
    // TLS 1.2 or later; the certificate must chain to `authorities` and name `host`. If it does not,
    // CertificateErrors comes with the connection held, and only AcceptCertificate lets it go on.
    void ConnectEncrypted(const QString& host, quint16 port, const QList<QSslCertificate>& authorities);
    // Lets a held connection go on past exactly the errors it was held for.
    void AcceptCertificate();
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
    qint64 BytesToWrite() const;
    qintptr Descriptor() const;
    bool IsEncrypted() const { return FTls != nullptr; }
    QString PeerAddress() const;

signals:
    void Connected();
    void ReadyRead();
    // The peer closed the connection (or reset it once it was up).
    void Disconnected();
    void Failed(int wsaCode);
    // The handshake is held: the certificate did not verify, for `errors`.
    void CertificateErrors(const QSslCertificate& certificate, const QList<QSslError>& errors);
    // Said before Failed when the number alone would not tell the user why, such as a TLS failure.
    void Notice(const QString& text);

private:
    void Readable();
    void Writable();
    void Lost(int error);
    void LostLater(int error);
    void End(bool closed, int wsaCode);
    void WatchWrites(bool on);
    void UpdateReading();
    void TlsEncrypted();
    void TlsErrors(const QList<QSslError>& errors);
    void TlsFailed();
    void TlsPull();
    void TlsPullLater();

    int FSocket = -1;
    TState FState = TState::Unconnected;
    QSocketNotifier* FReadNotifier = nullptr;
    QSocketNotifier* FWriteNotifier = nullptr;
    QByteArray FIn;
    QByteArray FOut;
    qsizetype FOutSent = 0;
    bool FReadPaused = false;
    QSslSocket* FTls = nullptr;
    QList<QSslError> FHeldFor;
    bool FPullQueued = false;
    bool FStarting = false; // inside connectToHostEncrypted
    // Bumped by every close, so that a failure queued for an earlier socket is dropped.
    quint64 FGeneration = 0;
};
