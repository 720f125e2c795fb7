#pragma once

#include "TClientChat.h"
#include "TLoopbackPeer.h"
#include "TOptions.h"
#include "TTcpConnection.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

// A chat client with its own settings file, pointed at a loopback peer, and a log of its events.
class TClientRig
{
public:
    explicit TClientRig(const QHostAddress& address = QHostAddress::LocalHost);

    static QByteArray Frame(int frameClass, int code, const QByteArray& body);
    QByteArray LoginFrame() const;
    // Connects, takes the login frame and, with accept, answers it.
    bool ConnectClient(bool accept = true);
    bool WaitForEvent(const QString& event, int timeoutMs = TLoopbackPeer::kTimeoutMs);
    TTcpConnection* ClientSocket() const;

    QTemporaryDir Dir;
    TOptions Options;
    TLoopbackPeer Peer;
    std::unique_ptr<TClientChat> Client;
    QStringList Events;
};

// Ticks every 10 ms and keeps the longest gap between two ticks: how long the event loop was stuck.
class TStallMeter
{
public:
    TStallMeter();
    qint64 LongestGapMs() const { return FLongest; }

private:
    QTimer FTimer;
    QElapsedTimer FClock;
    qint64 FLast = 0;
    qint64 FLongest = 0;
};
