#pragma once

#include <QAbstractSocket>
#include <QString>

// Windows Sockets numbers for socket failures, so the error line reads the same on every platform.
inline constexpr int WsaAddressNotAvailable = 10049;
inline constexpr int WsaNoBufferSpace = 10055;
inline constexpr int WsaTimedOut = 10060;

// `message` is the socket's errorString(): Qt reports several system errors as one NetworkError
// and tells them apart only in its text.
int WsaErrorCode(QAbstractSocket::SocketError error, const QString& message);
