#include "WsaErrors.h"

#include <QString>

#include <gtest/gtest.h>

#include <cerrno>

namespace {
TEST(WsaErrorsTest, SocketErrorsAndSystemTexts)
{
    struct TCase
    {
        QAbstractSocket::SocketError Error;
        QString Message;
        int Code;
    };
    const TCase cases[] = {
        {QAbstractSocket::ConnectionRefusedError, "Connection refused", 10061},
        {QAbstractSocket::SocketTimeoutError, "", 10060},
        {QAbstractSocket::SocketAddressNotAvailableError, "", 10049},
        {QAbstractSocket::HostNotFoundError, "", 11001},
        {QAbstractSocket::NetworkError, "Network unreachable", 10051},
        {QAbstractSocket::NetworkError, "Host unreachable", 10065},
        // Failures of a read or write carry the system's own text.
        {QAbstractSocket::NetworkError, qt_error_string(ETIMEDOUT), 10060},
        {QAbstractSocket::NetworkError, qt_error_string(ECONNRESET), 10054},
        {QAbstractSocket::NetworkError, "something else", 10050},
        {QAbstractSocket::UnknownSocketError, "", 10107},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Message.toStdString());
        EXPECT_EQ(WsaErrorCode(c.Error, c.Message), c.Code) << c.Error;
    }
}
} // namespace
