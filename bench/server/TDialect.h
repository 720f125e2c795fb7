#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What a received message meant to the load generator.
struct TParsedMessage
{
    enum TKind
    {
        Other,
        Joined, // the client is logged in and in the channel
        Line,   // a generated line: who sent it, which one, when
        Reply,  // the protocol wants an answer (IRC ping, join after welcome)
        Roster  // the user list, its size in LineId
    } Kind = Other;
    int Sender = -1;
    std::uint64_t LineId = 0;
    std::int64_t SentNs = 0;
    std::string Answer;
};

// One chat protocol as the generator speaks it: the same pattern runs over each.
class TDialect
{
public:
    virtual ~TDialect() = default;
    virtual const char* Name() const = 0;
    virtual char Terminator() const = 0;
    virtual std::string Greeting(int client, bool longNames) const = 0;
    virtual std::string Line(int client, bool longNames, std::uint64_t lineId, std::int64_t sentNs) const = 0;
    // What a client sends to stay connected while it has nothing to say.
    virtual std::string KeepAlive() const = 0;
    // `message` comes without its terminator.
    virtual TParsedMessage Parse(std::string_view message) const = 0;
};

// "<line id> <send time ns>", the payload both dialects carry.
std::string LinePayload(std::uint64_t lineId, std::int64_t sentNs);
bool ParsePayload(std::string_view payload, TParsedMessage& parsed);
// "u<index>" nick names, at most 9 bytes as IRC servers expect; `padTo` pads with '_'.
std::string NickOf(int client, std::size_t padTo = 0);
int ClientOfNick(std::string_view nick);
