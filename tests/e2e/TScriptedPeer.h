#pragma once

#include <QByteArray>
#include <QTcpSocket>

// A second chat user driven by the test: a raw socket that logs into the server and waits for bytes.
class TScriptedPeer
{
public:
    static constexpr int kTimeoutMs = 8000;

    bool Login(quint16 port, const std::string& nick);
    void Send(const std::string& frame);
    // Waits until the bytes after the read mark contain `bytes`, then moves the mark past them.
    bool WaitFor(const QByteArray& bytes);
    // The Id the last roster frame received gives `nick`; empty when none did.
    QByteArray IdOf(const QByteArray& nick) const;

private:
    QTcpSocket FSocket;
    QByteArray FReceived;
    qsizetype FMark = 0;
};
