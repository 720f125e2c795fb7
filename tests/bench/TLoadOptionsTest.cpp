/*
 * Checks that ParseLoadOptions turns comma lists and repeated --target arguments into ordered
 * address and port pairs, and throws std::invalid_argument for a malformed list.
 */
#include "TLoadOptions.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {
using TTargets = std::vector<std::pair<std::string, std::uint16_t>>;

TEST(TLoadOptionsTest, TargetsInOrderFromListsAndRepeats)
{
    EXPECT_TRUE(ParseLoadOptions({}).Targets.empty()); // --host and --port then
    const TLoadOptions options =
        ParseLoadOptions({"--target", "127.0.0.1:4000,127.0.0.2:4000", "--target", "::1:65535"});
    // The port follows the last colon, so "::1:65535" gives "::1" and 65535, the highest port
    // accepted.
    EXPECT_EQ(options.Targets, (TTargets{{"127.0.0.1", 4000}, {"127.0.0.2", 4000}, {"::1", 65535}}));
}

TEST(TLoadOptionsTest, BadTargetsAreRefused)
{
    for (const char* bad : {"127.0.0.1", ":4000", "127.0.0.1:", "127.0.0.1:0", "127.0.0.1:65536",
                            "127.0.0.1:40x", "127.0.0.1:4000,,127.0.0.2:4000", "127.0.0.1:4000,"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ParseLoadOptions({"--target", bad}), std::invalid_argument);
    }
}
} // namespace
