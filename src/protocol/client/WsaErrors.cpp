/*
 * Turns a Qt socket error into a Windows Sockets number. NetworkError is first narrowed by its
 * text, against two fixed messages and then the system's own errno texts; whatever stays
 * unresolved goes through a table by error value, and an error missing there gets one general
 * number.
 */
#include "WsaErrors.h"

#include <array>
#include <cerrno>
#include <utility>

namespace {
constexpr int WsaUnknown = 10107; // WSASYSCALLFAILURE: no closer number exists

// Searched from the top by value. The array's size is written out, so it must grow with the
// entries: a surplus entry does not compile, while a size too large leaves zero-filled pairs at
// the end.
constexpr std::array<std::pair<QAbstractSocket::SocketError, int>, 21> kSocketErrors = {{
    {QAbstractSocket::ConnectionRefusedError, 10061},
    {QAbstractSocket::RemoteHostClosedError, 10054},
    {QAbstractSocket::HostNotFoundError, 11001},
    {QAbstractSocket::SocketAccessError, 10013},
    {QAbstractSocket::SocketResourceError, 10055},
    {QAbstractSocket::SocketTimeoutError, WsaTimedOut},
    {QAbstractSocket::DatagramTooLargeError, 10040},
    {QAbstractSocket::NetworkError, 10050},
    {QAbstractSocket::AddressInUseError, 10048},
    {QAbstractSocket::SocketAddressNotAvailableError, WsaAddressNotAvailable},
    {QAbstractSocket::UnsupportedSocketOperationError, 10045},
    {QAbstractSocket::UnfinishedSocketOperationError, 10036},
    {QAbstractSocket::ProxyAuthenticationRequiredError, 10013},
    {QAbstractSocket::SslHandshakeFailedError, 10053},
    {QAbstractSocket::ProxyConnectionRefusedError, 10061},
    {QAbstractSocket::ProxyConnectionClosedError, 10054},
    {QAbstractSocket::ProxyConnectionTimeoutError, WsaTimedOut},
    {QAbstractSocket::ProxyNotFoundError, 11001},
    {QAbstractSocket::ProxyProtocolError, 10053},
    {QAbstractSocket::OperationError, 10022},
    {QAbstractSocket::TemporaryError, 10035},
}};

// Qt's own texts for the unreachable cases of a connect.
constexpr std::array<std::pair<const char*, int>, 2> kConnectMessages = {{
    {"Network unreachable", 10051},
    {"Host unreachable", 10065},
}};

// System errors that a read or write reports as NetworkError with the system's text.
constexpr std::array<std::pair<int, int>, 6> kErrnoCodes = {{
    {ETIMEDOUT, WsaTimedOut},
    {ECONNRESET, 10054},
    {ECONNABORTED, 10053},
    {EHOSTUNREACH, 10065},
    {ENETUNREACH, 10051},
    {ENETDOWN, 10050},
}};

// 0 when the text names none of them.
int RefinedNetworkCode(const QString& message)
{
    for (const auto& [text, code] : kConnectMessages) {
        if (message == QLatin1String(text))
            return code;
    }
    for (const auto& [error, code] : kErrnoCodes) {
        // Compared with the text this system gives for the errno value, so the match follows the
        // platform's wording instead of a copy kept here.
        if (message == qt_error_string(error))
            return code;
    }
    return 0;
}
} // namespace

int WsaErrorCode(QAbstractSocket::SocketError error, const QString& message)
{
    if (error == QAbstractSocket::NetworkError) {
        // With "Host unreachable" this returns 10065; for an unrecognised text the 0 counts as
        // false, and the table below gives 10050.
        if (int code = RefinedNetworkCode(message))
            return code;
    }
    for (const auto& [socketError, code] : kSocketErrors) {
        if (socketError == error)
            return code;
    }
    return WsaUnknown;
}
