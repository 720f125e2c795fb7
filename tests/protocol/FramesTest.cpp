/*
 * Pins the chat protocol's wire format in both directions. Frames from the Build functions are
 * compared byte for byte: two head bytes, fields parted by RS, subfields by GS, and a closing US.
 * Incoming bodies go through DecodeUserList, SplitFields and FirstFields, and GetField and
 * CountSeparators serve as the reference for their results. Small tests fix single cases; the last
 * two run one shared comparison over exhaustive short bodies and pseudo-random long ones.
 */
#include "Frames.h"

#include "Codec.h"
#include "Separators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {
const std::string kChannel = "Main channel.";

// The braces pick the string constructor that takes a list of characters, so Head(4, 1) is the two
// bytes 4 and 1; parentheses would ask for four copies of byte 1.
std::string Head(int frameClass, int code)
{
    return {static_cast<char>(frameClass), static_cast<char>(code)};
}

TEST(FramesTest, ClientFramesByteForByte)
{
    struct TCase
    {
        const char* Name;
        std::string Built;
        std::string Expected;
    };
    // Only the basic line carries the font, as a GS subfield ahead of the text. Login has six
    // fields because an empty one stands between nick and avatar. Status 9 falls back to the
    // letter 'o', and empty texts still leave their separators and the ": " in place, so field
    // positions don't shift.
    const std::vector<TCase> cases = {
        {"login", BuildLogin("Vasya", "cat.gif", "hello", "bye"),
         Head(3, 1) + kChannel + Rs + "Vasya" + Rs + Rs + "cat.gif" + Rs + "hello" + Rs + "bye" + Us},
        {"basic", BuildLine(mkBasic, "Arial|0|10|b", "Vasya", "hi all"),
         Head(4, 1) + kChannel + Rs + "Arial|0|10|b" + Gs + "Vasya: hi all" + Us},
        {"whisper", BuildLine(mkWhisper, "Arial|0|10|b", "Vasya", "psst"),
         Head(4, 2) + kChannel + Rs + "Vasya: psst" + Us},
        {"think", BuildLine(mkThink, "F", "Vasya", "hm"), Head(4, 3) + kChannel + Rs + "Vasya: hm" + Us},
        {"shout", BuildLine(mkShout, "F", "Vasya", "HEY"), Head(4, 4) + kChannel + Rs + "Vasya: HEY" + Us},
        {"request", BuildRequest("17"), Head(4, 5) + kChannel + Rs + "17" + Us},
        {"private", BuildPrivate("17", "secret"), Head(4, 6) + kChannel + Rs + "17" + Rs + "secret" + Us},
        {"keep-alive", BuildKeepAlive(), Head(4, 12) + Us},
        {"user info", BuildUserInfo("Vasya", "dog.gif"),
         Head(4, 13) + kChannel + Rs + "Vasya" + Rs + "dog.gif" + Us},
        {"status", BuildStatus(usSleep), Head(4, 14) + kChannel + Rs + "s" + Us},
        {"status out of range", BuildStatus(static_cast<TUserStatus>(9)),
         Head(4, 14) + kChannel + Rs + "o" + Us},
        {"empty texts", BuildLine(mkBasic, "", "", ""), Head(4, 1) + kChannel + Rs + Gs + ": " + Us},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Built, c.Expected);
    }
}

TEST(FramesTest, LineKindsWithoutFrameSendNothing)
{
    for (TMessageKind kind : {mkPrivate, mkRequest, mkSystem, static_cast<TMessageKind>(42)})
        EXPECT_EQ(BuildLine(kind, "F", "Vasya", "text"), "") << int(kind);
}

// Control bytes in any text would forge fields or whole frames on every other client.
TEST(FramesTest, ControlBytesNeverReachTheWire)
{
    // The zero is added as a char, since a literal would end at it. With the four control bytes
    // gone, 'a', the bytes 4 and 1, and 'b' remain; a head is plain text when no US precedes it.
    const std::string evil = std::string("a") + '\0' + Gs + Rs + Us + Head(4, 1) + "b";
    const std::vector<std::pair<std::string, long>> frames = {
        {BuildLogin(evil, evil, evil, evil), 6},
        {BuildLine(mkBasic, evil, evil, evil), 2},
        {BuildLine(mkWhisper, "", evil, evil), 2},
        {BuildRequest(evil), 2},
        {BuildPrivate(evil, evil), 3},
        {BuildUserInfo(evil, evil), 3},
    };
    for (const auto& [frame, fieldCount] : frames) {
        SCOPED_TRACE(testing::PrintToString(frame));
        // Cuts off the two head bytes and the closing US, so that a US found in the rest can only
        // come from the texts. For n fields n - 1 RS are expected: 5 for login.
        const std::string body = frame.substr(2, frame.size() - 3);
        EXPECT_EQ(body.find('\0'), std::string::npos);
        EXPECT_EQ(body.find(US), std::string::npos);
        EXPECT_EQ(std::count(body.begin(), body.end(), RS), fieldCount - 1);
        EXPECT_EQ(frame.back(), US);
    }
    // Whole frames are compared here because the loop above doesn't look for GS. The literal is
    // split after \x01, since a hex escape takes in every hex digit that follows and would swallow
    // the 'b'.
    EXPECT_EQ(BuildPrivate(evil, evil), Head(4, 6) + kChannel + Rs +
                                            "a\x04\x01"
                                            "b" +
                                            Rs +
                                            "a\x04\x01"
                                            "b" +
                                            Us);
    EXPECT_EQ(BuildLine(mkBasic, evil, "n", "t"), Head(4, 1) + kChannel + Rs +
                                                      "a\x04\x01"
                                                      "b" +
                                                      Gs + "n: t" + Us);
}

TEST(FramesTest, DecodeUserListFieldsAndOrder)
{
    // Cid's entry stops after the id, so the missing avatar and status must decode to an empty
    // string and usNormal. Ann's two status letters, "ga", read as usAway.
    const std::string body = "Ann" + Gs + "1" + Gs + "cat.gif" + Gs + "ga" + Rs + "Bob" + Gs + "2" + Gs +
                             "dog.gif" + Gs + "o" + Rs + "Cid" + Gs + "3" + Us;
    const std::vector<TUserRecord> users = DecodeUserList(body);
    ASSERT_EQ(users.size(), 3u);
    EXPECT_EQ(users[0].Nick, "Ann");
    EXPECT_EQ(users[0].Id, "1");
    EXPECT_EQ(users[0].Avatar, "cat.gif");
    EXPECT_EQ(users[0].Status, usAway);
    EXPECT_EQ(users[1].Nick, "Bob");
    EXPECT_EQ(users[1].Status, usNormal);
    EXPECT_EQ(users[2].Nick, "Cid");
    EXPECT_EQ(users[2].Id, "3");
    EXPECT_EQ(users[2].Avatar, "");
    EXPECT_EQ(users[2].Status, usNormal);
}

TEST(FramesTest, DecodeUserListEdgeBodies)
{
    struct TCase
    {
        const char* Name;
        std::string Body;
        std::size_t Count;
    };
    // The count is the RS bytes ahead of the first US plus one, so an empty body still gives one
    // blank user. In the last case both RS stand after the US, which leaves 1.
    const std::vector<TCase> cases = {
        {"only US", Us, 1},
        {"empty", "", 1},
        {"empty users", Rs + Rs + Us, 3},
        {"trailing RS before US", "a" + Rs + Us, 2},
        {"bytes after US are not users", "a" + Us + Rs + "b" + Rs + "c", 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<TUserRecord> users = DecodeUserList(c.Body);
        ASSERT_EQ(users.size(), c.Count);
        for (std::size_t i = 0; i < users.size(); ++i) {
            const std::string field = GetField(c.Body, RS, static_cast<int>(i) + 1);
            EXPECT_EQ(users[i].Nick, GetField(field, GS, 1));
            EXPECT_EQ(users[i].Id, GetField(field, GS, 2));
            EXPECT_EQ(users[i].Status, StatusFromLetters(GetField(field, GS, 4)));
        }
    }
    const std::vector<TUserRecord> one = DecodeUserList(Us);
    EXPECT_EQ(one[0].Nick, "");
    EXPECT_EQ(one[0].Status, usNormal);
}

// The one-pass decoders give exactly what CountSeparators and GetField give, field by field.
void ExpectDecodedAsGetFieldWould(const std::string& body)
{
    SCOPED_TRACE(testing::PrintToString(body));
    const std::vector<TUserRecord> users = DecodeUserList(body);
    // Callers must test HasFatalFailure, because a failed ASSERT only leaves this helper.
    ASSERT_EQ(static_cast<int>(users.size()), CountSeparators(body, RS) + 1);
    for (std::size_t i = 0; i < users.size(); ++i) {
        const std::string field = GetField(body, RS, static_cast<int>(i) + 1);
        ASSERT_EQ(users[i].Nick, GetField(field, GS, 1));
        ASSERT_EQ(users[i].Id, GetField(field, GS, 2));
        ASSERT_EQ(users[i].Avatar, GetField(field, GS, 3));
        ASSERT_EQ(users[i].Status, StatusFromLetters(GetField(field, GS, 4)));
    }
    const std::vector<std::string_view> fields = SplitFields(body, RS);
    ASSERT_EQ(fields.size(), users.size());
    const auto first = FirstFields<3>(body, RS);
    for (std::size_t i = 0; i < first.size(); ++i)
        ASSERT_EQ(first[i], GetField(body, RS, static_cast<int>(i) + 1));
}

// Every body of up to six bytes over a letter, GS, RS and US.
TEST(FramesTest, DecodersMatchGetFieldOnAllShortBodies)
{
    const char alphabet[] = {'s', GS, RS, US};
    for (int length = 0; length <= 6; ++length) {
        int combinations = 1;
        for (int i = 0; i < length; ++i)
            combinations *= 4;
        // The base-4 digits of n choose the bytes, lowest digit first: for length 3, n = 27 has
        // the digits 3, 2, 1 and gives US, RS, GS. All lengths together make 5461 bodies.
        for (int n = 0; n < combinations; ++n) {
            std::string body;
            for (int i = 0, rest = n; i < length; ++i, rest /= 4)
                body.push_back(alphabet[rest % 4]);
            ExpectDecodedAsGetFieldWould(body);
            if (HasFatalFailure())
                return;
        }
    }
}

// Long bodies, so that the block scanners meet separators at every offset of their blocks.
TEST(FramesTest, DecodersMatchGetFieldOnLongBodies)
{
    std::mt19937 random(1251);
    const char alphabet[] = {'a', 'g', 's', 'd', GS, RS, US};
    for (int sample = 0; sample < 3000; ++sample) {
        const std::size_t length = random() % 200;
        // Mostly letters, as in real lists; every third body dense with separators.
        const unsigned letters = sample % 3 == 0 ? 4 : 60;
        std::string body;
        for (std::size_t i = 0; i < length; ++i) {
            // Picks below letters give a letter, the last three GS, RS or US. With letters at 60,
            // pick 61 takes alphabet[5], which is RS; separators then make up 3 in 63 bytes,
            // against 3 in 7 for dense bodies.
            const unsigned pick = random() % (letters + 3);
            body.push_back(pick < letters ? alphabet[pick % 4] : alphabet[4 + pick - letters]);
        }
        ExpectDecodedAsGetFieldWould(body);
        if (HasFatalFailure())
            return;
    }
}
} // namespace
