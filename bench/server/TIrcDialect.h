#pragma once

#include "TDialect.h"

// The same pattern over IRC: every client in one channel, lines as channel messages.
class TIrcDialect : public TDialect
{
public:
    // Without the channel a client counts as joined at the welcome: a baseline for holding
    // connections alone, without the cost of the channel's join notices.
    explicit TIrcDialect(bool channel = true) : FChannel(channel) {}
    const char* Name() const override { return "irc"; }
    char Terminator() const override { return '\n'; }
    std::string Greeting(int client, bool longNames) const override;
    std::string Line(int client, bool longNames, std::uint64_t lineId, std::int64_t sentNs) const override;
    std::string KeepAlive() const override;
    TParsedMessage Parse(std::string_view message) const override;

private:
    bool FChannel;
};
