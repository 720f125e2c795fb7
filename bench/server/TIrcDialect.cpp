/*
 * Speaks just enough IRC for the load run: it builds the commands a client sends and sorts each
 * received message into a TParsedMessage. Parse keeps no state and sends nothing itself. With the
 * channel, the welcome (001) hands the caller a JOIN to send and the end of the name list (366)
 * marks the client as joined; without it, the welcome already does.
 */
#include "TIrcDialect.h"

namespace {
constexpr std::string_view kChannel = "#load";
} // namespace

std::string TIrcDialect::Greeting(int client, bool) const
{
    const std::string nick = NickOf(client);
    return "NICK " + nick + "\r\nUSER " + nick + " 0 * :load\r\n";
}

std::string TIrcDialect::Line(int, bool, std::uint64_t lineId, std::int64_t sentNs) const
{
    return "PRIVMSG " + std::string(kChannel) + " :" + LinePayload(lineId, sentNs) + "\r\n";
}

std::string TIrcDialect::KeepAlive() const
{
    return "PING :load\r\n";
}

TParsedMessage TIrcDialect::Parse(std::string_view message) const
{
    TParsedMessage parsed;
    if (!message.empty() && message.back() == '\r')
        message.remove_suffix(1);
    if (message.starts_with("PING ")) {
        parsed.Kind = TParsedMessage::Reply;
        parsed.Answer = "PONG " + std::string(message.substr(5)) + "\r\n";
        return parsed;
    }
    //  :nick!user@host COMMAND params :trailing
    const std::size_t space = message.find(' ');
    // A message without a prefix and a command after it stays Other, apart from the PING handled
    // above.
    if (message.empty() || message[0] != ':' || space == std::string_view::npos)
        return parsed;
    const std::string_view prefix = message.substr(1, space - 1);
    const std::string_view rest = message.substr(space + 1);
    if (rest.starts_with("PRIVMSG ")) {
        const std::size_t colon = rest.find(" :");
        if (colon == std::string_view::npos)
            return parsed;
        // For ":u12!x@y PRIVMSG #load :7 900" the sender is 12, the line id 7 and the send time
        // 900; a prefix without '!' is taken whole.
        parsed.Sender = ClientOfNick(prefix.substr(0, prefix.find('!')));
        if (!ParsePayload(rest.substr(colon + 2), parsed))
            parsed.Kind = TParsedMessage::Other;
    } else if (rest.starts_with("001 ") && !FChannel) {
        parsed.Kind = TParsedMessage::Joined;
    } else if (rest.starts_with("001 ")) {
        parsed.Kind = TParsedMessage::Reply;
        parsed.Answer = "JOIN " + std::string(kChannel) + "\r\n";
    } else if (rest.starts_with("366 ")) {
        parsed.Kind = TParsedMessage::Joined;
    }
    return parsed;
}
