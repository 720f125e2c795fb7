/*
 * Writes and reads back the two pieces of text the dialects share: the payload with a line's id
 * and send time, and the nick with the client's number. Writer and reader of each must change
 * together, since id, time and sender are recovered from the text alone.
 */
#include "TDialect.h"

#include <charconv>

std::string LinePayload(std::uint64_t lineId, std::int64_t sentNs)
{
    return std::to_string(lineId) + " " + std::to_string(sentNs);
}

// LineId is stored before the time is parsed, so a failure can leave it changed; Kind becomes Line
// only when both numbers were read. Text after the time is ignored.
bool ParsePayload(std::string_view payload, TParsedMessage& parsed)
{
    const char* end = payload.data() + payload.size();
    auto [afterId, idError] = std::from_chars(payload.data(), end, parsed.LineId);
    if (idError != std::errc() || afterId == end || *afterId != ' ')
        return false;
    auto [afterNs, nsError] = std::from_chars(afterId + 1, end, parsed.SentNs);
    if (nsError != std::errc())
        return false;
    parsed.Kind = TParsedMessage::Line;
    return true;
}

std::string NickOf(int client, std::size_t padTo)
{
    // 'u', not "u": GCC 12 at -O3 warns falsely (-Wrestrict, its bug 105651) on a literal + a temporary.
    std::string nick = 'u' + std::to_string(client);
    if (nick.size() < padTo)
        nick.resize(padTo, '_');
    return nick;
}

// "u7__" gives 7 once the padding is off, while "u7x" gives -1 because the number must reach the
// end.
int ClientOfNick(std::string_view nick)
{
    int client = -1;
    while (!nick.empty() && nick.back() == '_')
        nick.remove_suffix(1);
    if (nick.size() < 2 || nick[0] != 'u')
        return -1;
    auto [end, error] = std::from_chars(nick.data() + 1, nick.data() + nick.size(), client);
    return error == std::errc() && end == nick.data() + nick.size() ? client : -1;
}
