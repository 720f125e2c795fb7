/*
 * Declares the quillo form of the dialect interface; the class adds no fields, so its results
 * depend only on the arguments passed in.
 */
#pragma once

#include "TDialect.h"

class TQuilloDialect : public TDialect
{
public:
    const char* Name() const override { return "quillo"; }
    char Terminator() const override;
    std::string Greeting(int client, bool longNames) const override;
    std::string Line(int client, bool longNames, std::uint64_t lineId, std::int64_t sentNs) const override;
    std::string KeepAlive() const override;
    TParsedMessage Parse(std::string_view message) const override;
};
