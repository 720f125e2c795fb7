// The server against clients that hold connections open without chatting, and frames at the size limit.
#include "Codec.h"
#include "Frames.h"
#include "TServerHarness.h"
#include "TTestClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {
std::string Error(const std::string& text)
{
    // The braces make a string of the two characters 20 and 1; parentheses would make twenty
    // copies of the character 1.
    return std::string{20, 1} + text + US;
}

// Bytes of a login trickle in, never its terminator: activity alone must not keep the connection.
TEST(ServerAbuseTest, SlowlorisBeforeTheLoginIsDroppedAtTheLoginTimeOut)
{
    constexpr auto kLoginTimeout = 300ms;
    TServerOptions options = TServerHarness::FastOptions();
    options.LoginTimeout = kLoginTimeout;
    TServerHarness server(options);
    TTestClient slow(server.Port());
    const std::string login = BuildLogin("Slow", "cat.gif", "hi", "bye");
    const auto start = std::chrono::steady_clock::now();
    std::optional<std::string> answer;
    // The bound i + 1 < size holds back the last byte, the terminator, so the login never becomes
    // a whole frame.
    for (std::size_t i = 0; i + 1 < login.size() && !answer; ++i) {
        slow.Send(login.substr(i, 1));
        // Reading doubles as the pace: with up to 30 ms a byte, about ten bytes use up the 300 ms.
        answer = slow.ReadFrame(30ms);
    }
    // The bytes may run out before the server answers; then wait for the answer without sending
    // more.
    if (!answer)
        answer = slow.ReadFrame();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(answer, Error("No login arrived in time."));
    EXPECT_TRUE(slow.WaitClosed());
    EXPECT_GE(took, kLoginTimeout);
    EXPECT_LT(took, kLoginTimeout + 1s);
}

TEST(ServerAbuseTest, FramesUpToSixtyFourKibibytesPassAndOneByteMoreIsRefused)
{
    constexpr std::size_t kLimit = 64 * 1024;
    TServerHarness server;
    TTestClient ann(server.Port());
    ann.Login("Ann");
    // Measures the frame with an empty text first, then pads it to exactly frameSize. A frameSize
    // below that overhead would wrap around, as the subtraction is unsigned.
    const auto whisper = [](std::size_t frameSize) {
        const std::string frame = BuildLine(mkWhisper, "", "Ann", "");
        return BuildLine(mkWhisper, "", "Ann", std::string(frameSize - frame.size(), 'w'));
    };
    ASSERT_EQ(whisper(kLimit).size(), kLimit);
    ann.Send(whisper(kLimit));
    const std::optional<std::string> relayed = ann.ReadUntil(4, 2);
    ASSERT_TRUE(relayed);
    // The relayed line is shorter by the channel name and its separator, which the server does not
    // pass on.
    EXPECT_EQ(relayed->size(), kLimit - kMainChannel.size() - 1);

    ann.Send(whisper(kLimit + 1));
    EXPECT_EQ(ann.ReadUntil(20, 1), Error("The frame is too large (the limit is 65536 bytes)."));
    EXPECT_TRUE(ann.WaitClosed());
}
} // namespace
