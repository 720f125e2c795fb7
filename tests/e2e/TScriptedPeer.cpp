/*
 * Acts as a chat user over a plain socket. Login connects, hooks up the reading and sends the
 * login frame; from then on incoming bytes gather in one buffer whenever the event loop runs.
 * WaitFor moves a read mark through that buffer, while IdOf searches the whole of it regardless of
 * the mark.
 */
#include "TScriptedPeer.h"

#include "Codec.h"
#include "Frames.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

bool TScriptedPeer::Login(quint16 port, const std::string& nick)
{
    FSocket.connectToHost(QHostAddress::LocalHost, port);
    if (!FSocket.waitForConnected(kTimeoutMs))
        return false;
    QObject::connect(&FSocket, &QTcpSocket::readyRead, &FSocket, [this] { FReceived += FSocket.readAll(); });
    Send(BuildLogin(nick, "bear", "hi", "bye"));
    return WaitFor(QByteArray("\x03\x01"));
}

void TScriptedPeer::Send(const std::string& frame)
{
    FSocket.write(frame.data(), static_cast<qint64>(frame.size()));
    FSocket.flush();
}

bool TScriptedPeer::WaitFor(const QByteArray& bytes)
{
    QDeadlineTimer deadline(kTimeoutMs);
    // Each pass blocks for at most 50 ms, so the deadline is noticed even when no event comes.
    while (FReceived.indexOf(bytes, FMark) < 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const qsizetype at = FReceived.indexOf(bytes, FMark);
    if (at < 0)
        return false;
    FMark = at + bytes.size();
    return true;
}

QByteArray TScriptedPeer::IdOf(const QByteArray& nick) const
{
    // Roster rows are nick GS id GS avatar GS state; the last roster frame wins.
    const QByteArray key = nick + GS;
    const qsizetype roster = FReceived.lastIndexOf(QByteArray("\x04\x09"));
    if (roster < 0)
        return {};
    qsizetype at = FReceived.indexOf(key, roster);
    // A match counts only at the start of a row: looking for Ann must not stop inside JoAnn.
    while (at > 0 && FReceived[at - 1] != RS && FReceived[at - 1] != '\x09')
        at = FReceived.indexOf(key, at + 1);
    if (at < 0)
        return {};
    const qsizetype start = at + key.size();
    return FReceived.mid(start, FReceived.indexOf(GS, start) - start);
}
