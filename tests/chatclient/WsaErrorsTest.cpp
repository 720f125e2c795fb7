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
        // The table's first and last rows, so a search that stops short shows.
        {ECONNREFUSED, 10061},
        {EINVAL, 10022},
        // EAGAIN from a connect means no local port was free: out of resources, not "try again".
        {EAGAIN, 10055},
        // No error and an error the table does not know both read as a failed call.
        {0, 10107},
        {EIO, 10107},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WsaErrorCode(c.Error), c.Code) << c.Error;
}
} // namespace
