/*
 * Runs one end of a loopback TCP connection for tests. Accepted and outgoing sockets both pass
 * through Adopt, which drops the previous socket and resets the received bytes, read mark and
 * flags, so these belong to the newest connection. Bytes gather in one buffer while the event loop
 * runs; WaitFor moves a mark through it, and Take empties it and sets the mark back to zero.
 */
#include "TLoopbackPeer.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <sys/socket.h>

TLoopbackPeer::TLoopbackPeer(const QHostAddress& address)
{
    // Port 0 lets the system choose a free port, which Port() then reports.
    FServer.listen(address, 0);
    connect(&FServer, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = FServer.nextPendingConnection()) {
            ++FAccepted;
            Adopt(socket);
        }
    });
}

TLoopbackPeer::~TLoopbackPeer()
{
    // A socket reports its close while it is destroyed, which would be after the members it reaches.
    if (FSocket)
        FSocket->disconnect(this);
}

bool TLoopbackPeer::AdoptListener(qintptr descriptor)
{
    // QTcpServer refuses a descriptor while it is already listening.
    FServer.close();
    return FServer.setSocketDescriptor(descriptor);
}

bool TLoopbackPeer::WaitForClient()
{
    if (!QTest::qWaitFor([&] { return FAccepted > FWaitedFor; }, kTimeoutMs))
        return false;
    // Catches up with the count: if two clients came before this call, one call covers both and
    // the next waits for a third.
    FWaitedFor = FAccepted;
    return true;
}

bool TLoopbackPeer::ConnectTo(quint16 port)
{
    FServer.close();
    auto* socket = new QTcpSocket(this);
    Adopt(socket);
    socket->connectToHost(QHostAddress::LocalHost, port);
    return socket->waitForConnected(kTimeoutMs);
}

void TLoopbackPeer::Adopt(QTcpSocket* socket)
{
    // The old socket is cut off first, so its late signals cannot mark the new connection closed.
    if (FSocket) {
        FSocket->disconnect(this);
        FSocket->deleteLater();
    }
    FSocket = socket;
    FReceived.clear();
    FMark = 0;
    FStalled = false;
    FClosed = false;
    connect(socket, &QTcpSocket::readyRead, this, &TLoopbackPeer::Read);
    connect(socket, &QTcpSocket::disconnected, this, [this] { FClosed = true; });
}

void TLoopbackPeer::Read()
{
    if (!FStalled && FSocket)
        FReceived += FSocket->readAll();
}

void TLoopbackPeer::Send(const QByteArray& bytes)
{
    if (!FSocket)
        return;
    FSocket->write(bytes);
    FSocket->flush();
}

bool TLoopbackPeer::Flushed()
{
    return QTest::qWaitFor([&] { return FSocket && FSocket->bytesToWrite() == 0; }, kTimeoutMs);
}

bool TLoopbackPeer::Flood(qint64 total, const std::function<void()>& sample)
{
    // Whole chunks are sent, so a total of 1.5 MiB goes out as 2 MiB.
    constexpr qint64 kChunk = 1 << 20;
    const QByteArray chunk(kChunk, 'x');
    qint64 sent = 0;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    // Restarted by every chunk: only an end that stops reading runs into it.
    connect(&deadline, &QTimer::timeout, &loop, [&] { loop.exit(1); });
    const auto more = [&] {
        while (sent < total && FSocket->bytesToWrite() < kChunk) {
            FSocket->write(chunk);
            sent += kChunk;
            sample();
            deadline.start(kTimeoutMs);
        }
        if (sent >= total && FSocket->bytesToWrite() == 0)
            loop.exit(0);
    };
    const QMetaObject::Connection written = connect(FSocket, &QTcpSocket::bytesWritten, &loop, more);
    // The first chunk waits for the loop to run, because an exit before exec() would be lost.
    QTimer::singleShot(0, &loop, more);
    deadline.start(kTimeoutMs);
    const bool done = loop.exec() == 0;
    disconnect(written);
    return done;
}

QByteArray TLoopbackPeer::Take(qsizetype count)
{
    (void)QTest::qWaitFor([&] { return FReceived.size() >= count; }, kTimeoutMs);
    // After a time-out this hands over what did arrive, which may be fewer than count bytes.
    QByteArray taken;
    taken.swap(FReceived);
    FMark = 0;
    return taken;
}

bool TLoopbackPeer::WaitFor(const QByteArray& bytes)
{
    if (!QTest::qWaitFor([&] { return FReceived.indexOf(bytes, FMark) >= 0; }, kTimeoutMs))
        return false;
    FMark = FReceived.indexOf(bytes, FMark) + bytes.size();
    return true;
}

bool TLoopbackPeer::NothingMoreArrives(int waitMs)
{
    // Bytes that WaitFor matched still count here; Take clears them.
    return !QTest::qWaitFor([&] { return !FReceived.isEmpty(); }, waitMs);
}

void TLoopbackPeer::Stall()
{
    FStalled = true;
    // Qt stops taking bytes from the kernel once its own buffer is full.
    FSocket->setReadBufferSize(1);
}

void TLoopbackPeer::Resume()
{
    FStalled = false;
    // Zero lifts the buffer limit; the Read after it fetches what Qt held back during the stall.
    FSocket->setReadBufferSize(0);
    Read();
}

void TLoopbackPeer::Close()
{
    if (FSocket)
        FSocket->disconnectFromHost();
}

bool TLoopbackPeer::Reset()
{
    // Linger on with a zero time-out: close() then sends a reset.
    const linger option{1, 0};
    // The option has to be set before abort(), which gives up the descriptor.
    const bool set = setsockopt(static_cast<int>(FSocket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &option,
                                sizeof option) == 0;
    FSocket->abort();
    return set;
}

bool TLoopbackPeer::WaitForClose()
{
    return QTest::qWaitFor([&] { return FClosed; }, kTimeoutMs);
}
