/*
 * Translates between a numbered load client and the server's byte frames. Greeting, Line and
 * KeepAlive build outgoing messages, while Parse classifies an incoming one by its first two
 * bytes. Line puts the line id and send time into a payload after the nick, and Parse hands that
 * payload to ParsePayload and the nick to ClientOfNick. Nothing is kept between calls.
 */
#include "TQuilloDialect.h"

#include "Codec.h"
#include "Frames.h"

#include <algorithm>

namespace {
constexpr std::string_view kLoadFont = "Arial|0|10|";
// The longest names the server accepts by default.
constexpr std::size_t kLongNick = 64;
constexpr std::size_t kLongAvatar = 128;
} // namespace

char TQuilloDialect::Terminator() const
{
    return US;
}

std::string TQuilloDialect::Greeting(int client, bool longNames) const
{
    std::string avatar = "load.gif";
    // The padding goes in front so the .gif ending survives: 120 letters plus the 8 of load.gif
    // make exactly 128.
    if (longNames)
        avatar.insert(0, kLongAvatar - avatar.size(), 'a');
    return BuildLogin(NickOf(client, longNames ? kLongNick : 0), avatar, "", "");
}

std::string TQuilloDialect::Line(int client, bool longNames, std::uint64_t lineId, std::int64_t sentNs) const
{
    return BuildLine(mkBasic, kLoadFont, NickOf(client, longNames ? kLongNick : 0),
                     LinePayload(lineId, sentNs));
}

std::string TQuilloDialect::KeepAlive() const
{
    return BuildKeepAlive();
}

TParsedMessage TQuilloDialect::Parse(std::string_view message) const
{
    TParsedMessage parsed;
    if (message.size() < 2)
        return parsed;
    if (message[0] == 3 && message[1] == 1) {
        parsed.Kind = TParsedMessage::Joined;
        return parsed;
    }
    if (message[0] == 4 && message[1] == 9) {
        // The user list: how many users it holds goes into LineId.
        parsed.Kind = TParsedMessage::Roster;
        // Records are separated, not terminated, so two RS bytes mean three users, and a list with
        // no RS counts as one.
        parsed.LineId = 1 + static_cast<std::uint64_t>(std::count(message.begin(), message.end(), RS));
        return parsed;
    }
    if (message[0] != 4 || message[1] != 1)
        return parsed;
    //  4 | 1 | font GS nick ": " payload
    const std::string_view field = message.substr(2);
    const std::size_t gs = field.find(GS);
    // Leaving here returns the default result, with neither sender nor payload read.
    if (gs == std::string_view::npos || field.substr(0, gs) == "system")
        return parsed;
    const std::string_view line = field.substr(gs + 1);
    // The first ": " ends the nick, so any later one stays in the payload.
    const std::size_t colon = line.find(": ");
    if (colon == std::string_view::npos)
        return parsed;
    parsed.Sender = ClientOfNick(line.substr(0, colon));
    if (!ParsePayload(line.substr(colon + 2), parsed))
        parsed.Kind = TParsedMessage::Other;
    return parsed;
}
