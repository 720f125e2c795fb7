/*
 * Feeds hand-built frames to DispatchFrame and checks which sink callback results. A full frame is
 * a class byte, a code byte and a body that may end in US; the recording sink turns a callback
 * into a line of text, and comparing whole vectors catches missing, extra and reordered calls
 * alike. One test fixes the arguments for chosen frames, the other sweeps all 65,536 class and
 * code pairs for the mere presence of a call.
 */
#include "FrameDispatch.h"

#include "Codec.h"
#include "Separators.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The braces build a string of exactly two bytes, so a zero code is kept as data. A code above
// 127, such as 200, still ends up as the same byte when char is signed.
std::string Head(int frameClass, int code)
{
    return {static_cast<char>(frameClass), static_cast<char>(code)};
}

// Writes each call as one readable line, so a case states the whole expected effect.
class TRecordingSink : public TFrameSink
{
public:
    // Holds copies, since the views passed to the callbacks do not own their bytes.
    std::vector<std::string> Calls;

    void LoginAccepted(std::string_view reply) override { Record("login " + std::string(reply)); }
    void CloseOrder() override { Record("close"); }
    void ChatLine(std::string_view text, TMessageKind kind) override
    {
        // The kind is recorded as its number, which does not follow the frame code: codes 2, 3 and
        // 4 of class 4 are expected as kinds 3, 5 and 4.
        Record("line " + std::to_string(kind) + " " + std::string(text));
    }
    void Request(std::string_view id) override { Record("request " + std::string(id)); }
    void PrivateMessage(std::string_view id, std::string_view text) override
    {
        Record("private " + std::string(id) + " " + std::string(text));
    }
    void UserList(const std::vector<TUserRecord>& users) override
    {
        // An empty list would read "users", distinct from "users [,,,0]", which is one record with
        // blank fields and status 0.
        std::string call = "users";
        for (const TUserRecord& user : users)
            call += " [" + std::string(user.Nick) + "," + std::string(user.Id) + "," +
                    std::string(user.Avatar) + "," + std::to_string(user.Status) + "]";
        Record(call);
    }
    // The frame carries Id, nick, avatar, but the callback takes the avatar before the nick. All
    // three are string views, so the compiler cannot notice a swap.
    void UserInfo(std::string_view id, std::string_view avatar, std::string_view nick) override
    {
        Record("info " + std::string(id) + " " + std::string(avatar) + " " + std::string(nick));
    }
    void UserStatus(std::string_view id, TUserStatus status) override
    {
        Record("status " + std::string(id) + " " + std::to_string(status));
    }
    void ChannelList(const std::vector<std::string_view>& channels) override
    {
        std::string call = "channels";
        for (std::string_view channel : channels)
            call += " [" + std::string(channel) + "]";
        Record(call);
    }
    void ServerError(std::string_view text) override { Record("error " + std::string(text)); }

private:
    void Record(std::string call) { Calls.push_back(std::move(call)); }
};

// Piece is the raw frame; an empty Calls means the frame must be ignored.
struct TCase
{
    const char* Name;
    std::string Piece;
    std::vector<std::string> Calls;
};

TEST(FrameDispatchTest, EachFrameToItsCall)
{
    // Fields missing from a user record become blank and the status 0: "Bob" GS "2" gives
    // [Bob,2,,0]. A server line needs the exact first field "system" and passes on just the
    // second. Class 20 needs no code byte, so the lone byte 20 still reports an error, with empty
    // text.
    const std::vector<TCase> cases = {
        {"login accepted", Head(3, 1) + "welcome" + Rs + "x" + Us, {"login welcome"}},
        {"close order", Head(3, 4) + Us, {"close"}},
        {"close order without US", Head(3, 4), {"close"}},
        {"basic", Head(4, 1) + "Arial|0|10|" + Gs + "Ann: hi" + Us, {"line 0 Arial|0|10|" + Gs + "Ann: hi"}},
        {"server line",
         Head(4, 1) + "system" + Gs + "Server restarts" + Gs + "x" + Us,
         {"line 6 Server restarts"}},
        {"not quite system", Head(4, 1) + "System" + Gs + "t" + Us, {"line 0 System" + Gs + "t"}},
        {"system prefix only", Head(4, 1) + "systemx" + Gs + "t" + Us, {"line 0 systemx" + Gs + "t"}},
        {"whisper", Head(4, 2) + "Ann: psst" + Rs + "ignored" + Us, {"line 3 Ann: psst"}},
        {"think", Head(4, 3) + "Ann: hm" + Us, {"line 5 Ann: hm"}},
        {"shout", Head(4, 4) + "Ann: HEY" + Us, {"line 4 Ann: HEY"}},
        {"request", Head(4, 5) + "17" + Us, {"request 17"}},
        {"private", Head(4, 6) + "17" + Rs + "hello" + Us, {"private 17 hello"}},
        {"private, text cut", Head(4, 6) + "17", {"private 17 "}},
        {"user list",
         Head(4, 9) + "Ann" + Gs + "1" + Gs + "a.gif" + Gs + "s" + Rs + "Bob" + Gs + "2" + Rs + "Cid" + Us,
         {"users [Ann,1,a.gif,6] [Bob,2,,0] [Cid,,,0]"}},
        {"user list, empty body", Head(4, 9) + Us, {"users [,,,0]"}},
        {"user list, no body", Head(4, 9), {"users [,,,0]"}},
        {"user info: Id, avatar, nick",
         Head(4, 13) + "17" + Rs + "Newnick" + Rs + "dog.gif" + Us,
         {"info 17 dog.gif Newnick"}},
        {"user state", Head(4, 14) + "17" + Rs + "ag" + Us, {"status 17 2"}},
        {"channels",
         Head(5, 5) + "Main channel." + Rs + "Second" + Us,
         {"channels [Main channel.] [Second]"}},
        {"server error", Head(20, 0) + "Nick taken" + Us, {"error Nick taken"}},
        {"server error, any code", Head(20, 200) + "Banned" + Us, {"error Banned"}},
        {"server error of one byte", std::string(1, 20), {"error "}},
        {"unknown code of class 4", Head(4, 7) + "x" + Us, {}},
        {"unknown code of class 3", Head(3, 2) + Us, {}},
        {"keep-alive echo", Head(4, 12) + Us, {}},
        {"channels with another code", Head(5, 1) + "x" + Us, {}},
        {"unknown class", Head(6, 1) + "x" + Us, {}},
        {"one byte of class 4", std::string(1, 4), {}},
        {"lone US", Us, {}},
        {"empty piece", "", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRecordingSink sink;
        DispatchFrame(c.Piece, sink);
        EXPECT_EQ(sink.Calls, c.Calls);
    }
}

// Only the listed class and code pairs reach the sink; every other pair is silent.
TEST(FrameDispatchTest, OnlyListedPairsAreHandled)
{
    const std::vector<std::pair<int, int>> listed = {{3, 1}, {3, 4}, {4, 1}, {4, 2},  {4, 3},  {4, 4},
                                                     {4, 5}, {4, 6}, {4, 9}, {4, 13}, {4, 14}, {5, 5}};
    for (int frameClass = 0; frameClass < 256; ++frameClass) {
        for (int code = 0; code < 256; ++code) {
            TRecordingSink sink;
            DispatchFrame(Head(frameClass, code) + "x" + Us, sink);
            // Class 20 is accepted with any code, so the 12 listed pairs plus 256 make 268 calls
            // in the whole sweep.
            const bool expected = frameClass == 20 || std::find(listed.begin(), listed.end(),
                                                                std::pair{frameClass, code}) != listed.end();
            ASSERT_EQ(sink.Calls.size(), expected ? 1u : 0u) << frameClass << "/" << code;
        }
    }
}
} // namespace
