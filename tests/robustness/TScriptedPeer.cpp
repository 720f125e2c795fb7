/*
 * Plays a server whose behaviour on the wire the test decides. Accepted makes each new connection
 * the current client and Read collects its bytes until Take fetches them. Stall stops that
 * collecting and Resume picks it up again. Everything runs on the caller's event loop, and Send,
 * Flushed, Flood, Stall, Resume and Reset need a client to be there already.
 */
#include "TScriptedPeer.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <sys/socket.h>

TScriptedPeer::TScriptedPeer(const QHostAddress& address)
{
    // Port 0 lets the system choose a free port, which Port() then reports.
    FServer.listen(address, 0);
    connect(&FServer, &QTcpServer::newConnection, this, &TScriptedPeer::Accepted);
}

bool TScriptedPeer::AdoptListener(qintptr descriptor)
{
    FServer.close();
    return FServer.setSocketDescriptor(descriptor);
}

void TScriptedPeer::Accepted()
{
    while (QTcpSocket* socket = FServer.nextPendingConnection()) {
        if (FClient)
            FClient->deleteLater();
        FClient = socket;
        FReceived.clear();
        FStalled = false;
        connect(socket, &QTcpSocket::readyRead, this, &TScriptedPeer::Read);
    }
}

void TScriptedPeer::Read()
{
    if (!FStalled && FClient)
        FReceived += FClient->readAll();
}

bool TScriptedPeer::WaitForClient()
{
    // Waits for a change from the client known at the call, so one accepted earlier does not
    // count.
    QTcpSocket* before = FClient;
    return QTest::qWaitFor([&] { return FClient != before; }, kTimeoutMs);
}

QByteArray TScriptedPeer::Take(qsizetype count)
{
    (void)QTest::qWaitFor([&] { return FReceived.size() >= count; }, kTimeoutMs);
    QByteArray taken;
    // Hands over what has come even after a time-out, so the result may be shorter than count.
    taken.swap(FReceived);
    return taken;
}

void TScriptedPeer::Send(const QByteArray& bytes)
{
    FClient->write(bytes);
}

bool TScriptedPeer::Flushed()
{
    return QTest::qWaitFor([&] { return FClient->bytesToWrite() == 0; }, kTimeoutMs);
}

bool TScriptedPeer::Flood(qint64 total, const std::function<void()>& sample)
{
    constexpr qint64 kChunk = 1 << 20;
    const QByteArray chunk(kChunk, 'x');
    qint64 sent = 0;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    // Restarted by every chunk: only a client that stops reading runs into it.
    connect(&deadline, &QTimer::timeout, &loop, [&] { loop.exit(1); });
    const auto more = [&] {
        // Sends whole chunks, so total is rounded up: 1.5 MiB goes out as 2 MiB.
        while (sent < total && FClient->bytesToWrite() < kChunk) {
            FClient->write(chunk);
            sent += kChunk;
            sample();
            deadline.start(kTimeoutMs);
        }
        if (sent >= total && FClient->bytesToWrite() == 0)
            loop.exit(0);
    };
    const QMetaObject::Connection written = connect(FClient, &QTcpSocket::bytesWritten, &loop, more);
    // The first call has to come from inside the loop, since an exit before exec would be lost.
    QTimer::singleShot(0, &loop, more);
    deadline.start(kTimeoutMs);
    const bool done = loop.exec() == 0;
    disconnect(written);
    return done;
}

void TScriptedPeer::Stall()
{
    FStalled = true;
    // Qt stops taking bytes from the kernel once its own buffer is full.
    FClient->setReadBufferSize(1);
}

void TScriptedPeer::Resume()
{
    FStalled = false;
    FClient->setReadBufferSize(0);
    // Bytes already buffered raise no new readyRead, so they are fetched by hand.
    Read();
}

void TScriptedPeer::Reset()
{
    // Linger on with a zero time-out: close() then sends a reset.
    const linger option{1, 0};
    // Must come before abort, which closes the descriptor.
    setsockopt(static_cast<int>(FClient->socketDescriptor()), SOL_SOCKET, SO_LINGER, &option, sizeof option);
    FClient->abort();
}
