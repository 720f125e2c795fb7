#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What a received message meant to the load generator.
struct TParsedMessage
{
    enum EKind
    {
        Other,
        Joined, // the client is logged in and in the channel
        Line,   // a generated line: who sent it, which one, when
        Reply   // the protocol wants an answer (IRC ping, join after welcome)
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
    virtual std::string Greeting(int client) const = 0;
    virtual std::string Line(int client, std::uint64_t lineId, std::int64_t sentNs) const = 0;
    // What a client sends to stay connected while it has nothing to say.
    virtual std::string KeepAlive() const = 0;
    // `message` comes without its terminator.
    virtual TParsedMessage Parse(std::string_view message) const = 0;
};

// "<line id> <send time ns>", the payload both dialects carry.
std::string LinePayload(std::uint64_t lineId, std::int64_t sentNs);
bool ParsePayload(std::string_view payload, TParsedMessage& parsed);
// "u<index>" nick names, at most 9 bytes as IRC servers expect.
std::string NickOf(int client);
int ClientOfNick(std::string_view nick);
