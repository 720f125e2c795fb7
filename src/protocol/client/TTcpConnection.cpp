#include "TTcpConnection.h"

#include "WsaErrors.h"

#include <QMetaObject>
#include <QSocketNotifier>

#include <arpa/inet.h>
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
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

// Once the connection is up, the peer resetting it is its way of closing, as for Qt's sockets.
bool IsPeerClose(int error)
{
    return error == ECONNRESET || error == EPIPE;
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
        LostLater(errno);
        return;
    }
    FState = TState::Connecting;
    FReadNotifier = new QSocketNotifier(FSocket, QSocketNotifier::Read, this);
    FReadNotifier->setEnabled(false);
    connect(FReadNotifier, &QSocketNotifier::activated, this, &TTcpConnection::Readable);
    FWriteNotifier = new QSocketNotifier(FSocket, QSocketNotifier::Write, this);
    connect(FWriteNotifier, &QSocketNotifier::activated, this, &TTcpConnection::Writable);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    peer.sin_addr.s_addr = htonl(address);
    // Done or not, the socket turns writable once the outcome is known; Writable tells which.
    if (::connect(FSocket, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0 &&
        errno != EINPROGRESS)
        LostLater(errno);
}

void TTcpConnection::Abort()
{
    ++FGeneration;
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
    FReadPaused = false;
}

void TTcpConnection::Flush()
{
    if (FState != TState::Connected)
        return;
    while (BytesToWrite() > 0) {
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
        FOutSent = 0;
    } else if (FOutSent >= kCompactAt && FOutSent * 2 >= FOut.size()) {
        FOut.remove(0, FOutSent);
        FOutSent = 0;
    }
    WatchWrites(BytesToWrite() > 0);
}

void TTcpConnection::Write(const char* data, qint64 size)
{
    if (FState != TState::Connected || size <= 0)
        return;
    FOut.append(data, size);
    // Sent once the loop sees the socket writable, so a failure reaches the caller only later.
    WatchWrites(true);
}

QByteArray TTcpConnection::ReadAll()
{
    QByteArray data = std::move(FIn);
    FIn.clear();
    UpdateReading();
    return data;
}

void TTcpConnection::PauseReading(bool paused)
{
    FReadPaused = paused;
    UpdateReading();
}

QString TTcpConnection::PeerAddress() const
{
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
    FIn.resize(kReadAhead > had ? kReadAhead : had + 1);
    const ssize_t got = ::recv(FSocket, FIn.data() + had, size_t(FIn.size() - had), 0);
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
        if (getsockopt(FSocket, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
            error = errno;
        if (error != 0) {
            Abort();
            emit Failed(WsaErrorCode(error));
            return;
        }
        FState = TState::Connected;
        const int on = 1;
        setsockopt(FSocket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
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
    const bool closed = FState == TState::Connected && (error == 0 || IsPeerClose(error));
    // What arrived before the close stays readable for the Disconnected handler.
    QByteArray unread = std::move(FIn);
    Abort();
    FIn = std::move(unread);
    if (closed)
        emit Disconnected();
    else
        emit Failed(WsaErrorCode(error));
}

void TTcpConnection::LostLater(int error)
{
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
    if (FReadNotifier && FState == TState::Connected)
        FReadNotifier->setEnabled(!FReadPaused && FIn.size() < kReadAhead);
}
