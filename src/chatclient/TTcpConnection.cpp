/*
 * Runs one outgoing connection over either a non-blocking IPv4 socket or QSslSocket, and presents
 * both through the same buffers, states and signals. On the plain path two notifiers drive it: the
 * write one settles the connect and then drains FOut through Flush, the read one fills FIn. On the
 * TLS path Qt buffers the output, and TlsPull moves decrypted bytes into FIn. FIn is the shared
 * gate: at kReadAhead bytes or while paused, reading stops until ReadAll or PauseReading reopens
 * it through UpdateReading. Endings go through Abort, which resets everything and bumps
 * FGeneration so queued calls from the earlier attempt do nothing.
 */
#include "TTcpConnection.h"

#include "WsaErrors.h"

#include <QHostAddress>
#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QSslConfiguration>
#include <QSslSocket>

#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {
// Past this, once it is over half the buffer, the sent part is dropped from the front.
constexpr qsizetype kCompactAt = 64 * 1024;

bool WouldBlock(int error)
{
    // EINTR can be treated like a full or empty socket because the notifier fires again while the
    // descriptor is still ready.
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

// Once the connection is up, the peer resetting it is its way of closing, as for Qt's sockets.
bool IsPeerClose(int error)
{
    return error == ECONNRESET || error == EPIPE;
}

// Qt's socket errors as the numbers the system's sockets would have given; the rest is an abort.
constexpr std::array<std::pair<QAbstractSocket::SocketError, int>, 5> kQtErrors = {{
    {QAbstractSocket::ConnectionRefusedError, kWsaConnectionRefused},
    {QAbstractSocket::RemoteHostClosedError, kWsaConnectionReset},
    {QAbstractSocket::HostNotFoundError, kWsaHostNotFound},
    {QAbstractSocket::SocketTimeoutError, kWsaTimedOut},
    {QAbstractSocket::NetworkError, kWsaNetworkUnreachable},
}};

int WsaCodeOf(QAbstractSocket::SocketError error)
{
    for (const auto& [qtError, code] : kQtErrors)
        if (qtError == error)
            return code;
    // A TLS handshake error, for example, is not in the table and so comes out as
    // kWsaConnectionAborted.
    return kWsaConnectionAborted;
}
} // namespace

TTcpConnection::TTcpConnection(QObject* parent) : QObject(parent) {}

TTcpConnection::~TTcpConnection()
{
    Abort();
}

void TTcpConnection::ConnectTo(quint32 address, quint16 port)
{
    Abort();
    FSocket = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (FSocket < 0) {
        // The state is still Unconnected here, so Lost reports this as Failed, not as a close by
        // the peer.
        LostLater(errno);
        return;
    }
    FState = TState::Connecting;
    FReadNotifier = new QSocketNotifier(FSocket, QSocketNotifier::Read, this);
    // Reading stays off until Writable has seen the connect succeed, so Readable never has to
    // judge a half-open socket.
    FReadNotifier->setEnabled(false);
    connect(FReadNotifier, &QSocketNotifier::activated, this, &TTcpConnection::Readable);
    FWriteNotifier = new QSocketNotifier(FSocket, QSocketNotifier::Write, this);
    connect(FWriteNotifier, &QSocketNotifier::activated, this, &TTcpConnection::Writable);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    // The address comes in host byte order: the loopback address is passed as 0x7F000001.
    peer.sin_addr.s_addr = htonl(address);
    // Done or not, the socket turns writable once the outcome is known; Writable tells which.
    if (::connect(FSocket, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0 &&
        errno != EINPROGRESS)
        LostLater(errno);
}

void TTcpConnection::ConnectEncrypted(const QString& host, quint16 port,
                                      const QList<QSslCertificate>& authorities)
{
    Abort();
    FTls = new QSslSocket(this);
    QSslConfiguration config = FTls->sslConfiguration();
    config.setProtocol(QSsl::TlsV1_2OrLater);
    config.setCaCertificates(authorities);
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    FTls->setSslConfiguration(config);
    // Decrypted bytes wait at most this long in Qt's buffer, so a paused reader holds TCP back.
    FTls->setReadBufferSize(kReadAhead);
    // Without the pause Qt would end the handshake as soon as the sslErrors handlers returned,
    // leaving no time for an answer that comes later.
    FTls->setPauseMode(QAbstractSocket::PauseOnSslErrors);
    connect(FTls, &QSslSocket::encrypted, this, &TTcpConnection::TlsEncrypted);
    connect(FTls, &QSslSocket::sslErrors, this, &TTcpConnection::TlsErrors);
    connect(FTls, &QSslSocket::readyRead, this, &TTcpConnection::TlsPull);
    connect(FTls, &QSslSocket::errorOccurred, this, &TTcpConnection::TlsFailed);
    connect(FTls, &QSslSocket::disconnected, this, &TTcpConnection::TlsFailed);
    FState = TState::Connecting;
    // Qt reports some failures (no TLS library, say) inside the call; they must come after it.
    FStarting = true;
    FTls->connectToHostEncrypted(host, port);
    FStarting = false;
}

void TTcpConnection::AcceptCertificate()
{
    if (!FTls || FHeldFor.isEmpty())
        return;
    // Emptying FHeldFor with the same step makes a second call a no-op, so one hold is resumed
    // once.
    FTls->ignoreSslErrors(std::exchange(FHeldFor, {}));
    // Resumed from the loop: an answer given inside CertificateErrors comes before Qt pauses.
    QPointer<QSslSocket> socket = FTls;
    // The guarded pointer turns null if the socket is deleted before the queued call runs.
    QMetaObject::invokeMethod(
        this,
        [socket] {
            if (socket)
                socket->resume();
        },
        Qt::QueuedConnection);
}

void TTcpConnection::Abort()
{
    ++FGeneration;
    // The member is cleared and the signals are cut before abort(), whose own disconnected signal
    // would otherwise lead into TlsFailed. Deletion is deferred because this may be running inside
    // one of the socket's signals.
    if (QSslSocket* tls = std::exchange(FTls, nullptr)) {
        tls->disconnect(this);
        tls->abort();
        tls->deleteLater();
    }
    FHeldFor.clear();
    FPullQueued = false;
    // A notifier may be the one whose signal brought us here.
    for (QSocketNotifier* notifier :
         {std::exchange(FReadNotifier, nullptr), std::exchange(FWriteNotifier, nullptr)}) {
        if (notifier) {
            notifier->setEnabled(false);
            notifier->disconnect(this);
            notifier->deleteLater();
        }
    }
    if (FSocket >= 0)
        ::close(FSocket);
    FSocket = -1;
    FState = TState::Unconnected;
    FIn.clear();
    FOut.clear();
    FOutSent = 0;
    // A pause belongs to one connection; the next one starts with reading allowed.
    FReadPaused = false;
}

void TTcpConnection::Flush()
{
    if (FState != TState::Connected)
        return;
    if (FTls) {
        FTls->flush();
        return;
    }
    while (BytesToWrite() > 0) {
        // MSG_NOSIGNAL turns a write to a closed connection into EPIPE instead of a SIGPIPE that
        // would by default kill the process; Lost then treats EPIPE as the peer's close.
        const ssize_t sent =
            ::send(FSocket, FOut.constData() + FOutSent, size_t(BytesToWrite()), MSG_NOSIGNAL);
        if (sent < 0) {
            const int error = errno;
            if (WouldBlock(error))
                break;
            LostLater(error);
            return;
        }
        FOutSent += sent;
    }
    if (BytesToWrite() == 0) {
        FOut.clear();
        // Compacting only when at least half is sent keeps the bytes moved no larger than the
        // bytes already sent. With 200 KB buffered and 120 KB sent, 80 KB moves to the front; with
        // 1 MB buffered and 64 KB sent, only the offset advances.
        FOutSent = 0;
    } else if (FOutSent >= kCompactAt && FOutSent * 2 >= FOut.size()) {
        FOut.remove(0, FOutSent);
        FOutSent = 0;
    }
    // The notifier must go off once nothing waits, since an idle socket is nearly always writable
    // and would wake the loop without pause.
    WatchWrites(BytesToWrite() > 0);
}

void TTcpConnection::Write(const char* data, qint64 size)
{
    // Data given before the connection is up is dropped, not kept for later.
    if (FState != TState::Connected || size <= 0)
        return;
    if (FTls) {
        FTls->write(data, size);
        return;
    }
    FOut.append(data, size);
    // Sent once the loop sees the socket writable, so a failure reaches the caller only later.
    WatchWrites(true);
}

QByteArray TTcpConnection::ReadAll()
{
    QByteArray data = std::move(FIn);
    FIn.clear();
    // With FIn empty there is room again, so this switches the read notifier back on or queues a
    // TlsPull, unless reading is paused.
    UpdateReading();
    return data;
}

void TTcpConnection::PauseReading(bool paused)
{
    FReadPaused = paused;
    UpdateReading();
}

qint64 TTcpConnection::BytesToWrite() const
{
    // Counts both the plain bytes Qt has not encrypted yet and the encrypted ones not yet handed
    // to the system.
    if (FTls)
        return FTls->bytesToWrite() + FTls->encryptedBytesToWrite();
    return FOut.size() - FOutSent;
}

qintptr TTcpConnection::Descriptor() const
{
    return FTls ? FTls->socketDescriptor() : FSocket;
}

QString TTcpConnection::PeerAddress() const
{
    if (FTls) {
        const QHostAddress peer = FTls->peerAddress();
        bool isV4 = false;
        const quint32 v4 = peer.toIPv4Address(&isV4);
        // An IPv4 peer that Qt holds as a mapped IPv6 address is shown in dotted form, matching
        // the plain path.
        return isV4 ? QHostAddress(v4).toString() : peer.toString();
    }
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    if (FSocket < 0 || getpeername(FSocket, reinterpret_cast<sockaddr*>(&peer), &size) != 0)
        return {};
    char text[INET_ADDRSTRLEN] = {};
    return QString::fromLatin1(inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text));
}

void TTcpConnection::Readable()
{
    const qsizetype had = FIn.size();
    // FIn is grown to kReadAhead and recv fills the gap: with 60000 bytes waiting, at most 5536
    // more are taken. The `had + 1` branch keeps the length above zero, because a zero-length recv
    // returns 0 and would look like the peer's close.
    FIn.resize(kReadAhead > had ? kReadAhead : had + 1);
    const ssize_t got = ::recv(FSocket, FIn.data() + had, size_t(FIn.size() - had), 0);
    // Saved at once, since the resize below may change errno.
    const int error = errno;
    FIn.resize(had + (got > 0 ? got : 0));
    if (got > 0) {
        // Nothing more is taken from the system until the client has read this.
        UpdateReading();
        emit ReadyRead();
        return;
    }
    if (got < 0 && WouldBlock(error))
        return;
    Lost(got == 0 ? 0 : error);
}

void TTcpConnection::Writable()
{
    if (FState == TState::Connecting) {
        int error = 0;
        socklen_t size = sizeof error;
        // SO_ERROR holds the outcome of the non-blocking connect; 0 means it succeeded.
        if (getsockopt(FSocket, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
            error = errno;
        if (error != 0) {
            // Reset first, so a handler of Failed finds the object Unconnected and may start a new
            // attempt.
            Abort();
            emit Failed(WsaErrorCode(error));
            return;
        }
        FState = TState::Connected;
        const int on = 1;
        // Small writes go out at once instead of waiting for earlier data to be acknowledged.
        setsockopt(FSocket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // FOut is empty at this point, because Write takes nothing before Connected; the first
        // Write turns the notifier on again.
        WatchWrites(false);
        UpdateReading();
        emit Connected();
        return;
    }
    Flush();
}

// `error` 0: the peer closed in order.
void TTcpConnection::Lost(int error)
{
    // The state is judged before End resets it: ECONNRESET on an established connection gives
    // Disconnected, while the same error during the connect gives Failed.
    End(FState == TState::Connected && (error == 0 || IsPeerClose(error)), WsaErrorCode(error));
}

void TTcpConnection::End(bool closed, int wsaCode)
{
    // What arrived before the close stays readable for the Disconnected handler.
    QByteArray unread = std::move(FIn);
    // Abort clears FIn, hence the move out and back around it. The signal comes last, when the
    // state is already Unconnected and ReadAll still returns the leftover bytes.
    Abort();
    FIn = std::move(unread);
    if (closed)
        emit Disconnected();
    else
        emit Failed(wsaCode);
}

void TTcpConnection::LostLater(int error)
{
    // If Abort runs before the queued call does, the numbers differ and the error of the old
    // socket is not reported against the new one.
    const quint64 generation = FGeneration;
    QMetaObject::invokeMethod(
        this,
        [this, generation, error] {
            if (generation == FGeneration)
                Lost(error);
        },
        Qt::QueuedConnection);
}

void TTcpConnection::WatchWrites(bool on)
{
    if (FWriteNotifier)
        FWriteNotifier->setEnabled(on);
}

void TTcpConnection::UpdateReading()
{
    // The notifier stays off while FIn is full; left on, it would keep firing for bytes nobody has
    // room for.
    if (FReadNotifier && FState == TState::Connected)
        FReadNotifier->setEnabled(!FReadPaused && FIn.size() < kReadAhead);
    if (FTls && FState == TState::Connected && !FReadPaused && FIn.size() < kReadAhead &&
        FTls->bytesAvailable() > 0)
        TlsPullLater();
}

void TTcpConnection::TlsEncrypted()
{
    FState = TState::Connected;
    FTls->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    emit Connected();
}

void TTcpConnection::TlsErrors(const QList<QSslError>& errors)
{
    // Stored before the signal, because a handler may call AcceptCertificate right away, and that
    // does nothing while FHeldFor is empty.
    FHeldFor = errors;
    emit CertificateErrors(FTls->peerCertificate(), errors);
}

// Both the error and the disconnect signal lead here; the first one ends the socket.
void TTcpConnection::TlsFailed()
{
    // End has already cleared FTls when the second of the two signals, or a queued repeat,
    // arrives.
    if (!FTls)
        return;
    if (FStarting) {
        const quint64 generation = FGeneration;
        QMetaObject::invokeMethod(
            this,
            [this, generation] {
                if (generation == FGeneration)
                    TlsFailed();
            },
            Qt::QueuedConnection);
        return;
    }
    const QAbstractSocket::SocketError error = FTls->error();
    // Once the connection is up, a socket that has reached UnconnectedState counts as closed by
    // the peer whatever its error says; before that, every ending is a failure.
    const bool closed = FState == TState::Connected && (error == QAbstractSocket::RemoteHostClosedError ||
                                                        FTls->state() == QAbstractSocket::UnconnectedState);
    if (closed) {
        // What the peer sent before its close is read whole, as the system's sockets give it.
        FIn += FTls->readAll();
    } else if (error == QAbstractSocket::SslHandshakeFailedError ||
               error == QAbstractSocket::SslInternalError ||
               error == QAbstractSocket::SslInvalidUserDataError) {
        emit Notice(QStringLiteral("Ошибка TLS: ") + FTls->errorString());
    }
    End(closed, WsaCodeOf(error));
}

void TTcpConnection::TlsPull()
{
    FPullQueued = false;
    if (!FTls || FState != TState::Connected || FReadPaused)
        return;
    // Takes only what fits: with 60000 bytes in FIn, up to 5536 are read and the rest stays in
    // Qt's buffer until ReadAll makes room.
    const qint64 room = kReadAhead - FIn.size();
    if (room <= 0 || FTls->bytesAvailable() == 0)
        return;
    FIn += FTls->read(room);
    emit ReadyRead();
}

void TTcpConnection::TlsPullLater()
{
    if (FPullQueued)
        return;
    // Bytes already in Qt's buffer bring no new readyRead, so the pull has to be requested here.
    // It is queued so that ReadyRead is not raised inside ReadAll or PauseReading, and the flag
    // keeps repeated requests down to one.
    FPullQueued = true;
    const quint64 generation = FGeneration;
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            if (generation == FGeneration)
                TlsPull();
        },
        Qt::QueuedConnection);
}
