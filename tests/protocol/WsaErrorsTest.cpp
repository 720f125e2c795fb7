/*
 * Checks that WsaErrorCode turns errno values into Winsock numbers; several causes share one
 * number, and both 0 and EIO give the general 10107.
 */
#include "WsaErrors.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {
TEST(WsaErrorsTest, SystemErrorsReadAsOnWindows)
{
    const struct
    {
        int Error;
        int Code;
    } cases[] = {
        {ECONNREFUSED, 10061}, {ETIMEDOUT, 10060},  {EADDRNOTAVAIL, 10049}, {ENETUNREACH, 10051},
        {EHOSTUNREACH, 10065}, {ECONNRESET, 10054}, {EPIPE, 10054},         {ENOBUFS, 10055},
        {EMFILE, 10055},       {0, 10107},          {EIO, 10107},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WsaErrorCode(c.Error), c.Code) << c.Error;
}
} // namespace
