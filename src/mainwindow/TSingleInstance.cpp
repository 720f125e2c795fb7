#include "TSingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>

#include <utility>

namespace {
constexpr int kConnectTimeoutMs = 1000;
constexpr int kLockTimeoutMs = 3000;
// A peer that says nothing is let go: a request is one short line.
constexpr int kRequestTimeoutMs = 5000;
const QByteArray kShowRequest = QByteArrayLiteral("show\n");
const QByteArray kShownAnswer = QByteArrayLiteral("shown\n");
} // namespace

TSingleInstance::TSingleInstance(const QString& settingsFile, const QString& runtimeDir)
{
    const QByteArray key = QFileInfo(settingsFile).absoluteFilePath().toUtf8();
    // A hash keeps the socket path short whatever the settings path is.
    const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16);
    FPath = QDir(runtimeDir).filePath(QStringLiteral("quillo2000-") + QString::fromLatin1(hash));
    FServer.setSocketOptions(QLocalServer::UserAccessOption);
}

TSingleInstance::TClaim TSingleInstance::Claim(int answerTimeoutMs)
{
    // Two starts at the same moment must not both find no server and both listen.
    QLockFile lock(FPath + QStringLiteral(".lock"));
    lock.tryLock(kLockTimeoutMs);
    QLocalSocket running;
    running.connectToServer(FPath);
    if (running.waitForConnected(kConnectTimeoutMs)) {
        lock.unlock();
        running.write(kShowRequest);
        QByteArray answer;
        QDeadlineTimer deadline(answerTimeoutMs);
        while (!answer.contains('\n') && running.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            answer += running.readAll();
        return answer == kShownAnswer ? TClaim::HandedOver : TClaim::Unanswered;
    }
    // What is left is the socket of a program that ended without removing it.
    QLocalServer::removeServer(FPath);
    // Without the socket the program still runs, only without the hand-over.
    FServer.listen(FPath);
    return TClaim::Claimed;
}

void TSingleInstance::Serve(std::function<void()> show)
{
    FShow = std::move(show);
    connect(&FServer, &QLocalServer::newConnection, this, &TSingleInstance::TakeRequests);
    TakeRequests();
}

void TSingleInstance::TakeRequests()
{
    while (QLocalSocket* socket = FServer.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(kRequestTimeoutMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        // Whatever a peer sends, a request only ever shows the window.
        const auto answer = [this, socket] {
            if (!socket->readAll().contains('\n'))
                return;
            if (FShow)
                FShow();
            socket->write(kShownAnswer);
            socket->flush();
            socket->disconnectFromServer();
        };
        connect(socket, &QLocalSocket::readyRead, this, answer);
        if (socket->bytesAvailable() > 0)
            answer();
    }
}
