/*
 * Gives server tests their expected bytes: Frame puts class and code, one byte each, before the
 * body and US after it, and the line helper and constants build on it.
 */
#pragma once
// Frames spelled out byte by byte, independent of the server's own builders.
#include "Frames.h"
#include "Separators.h"

#include <string>

inline std::string Frame(int frameClass, int code, const std::string& body)
{
    return std::string{static_cast<char>(frameClass), static_cast<char>(code)} + body + US;
}

inline std::string ServerLine(const std::string& text)
{
    return Frame(4, 1, "system" + Gs + text);
}

// One user list entry, without a frame around it: Ann, 1, cat.gif and o, joined by GS.
inline std::string User(const std::string& nick, const std::string& id, const std::string& status = "o")
{
    return nick + GS + id + GS + "cat.gif" + GS + status;
}

inline const std::string kWelcome = Frame(3, 1, "Welcome to the Quillo 2000 chat server.");
inline const std::string kChannels = Frame(5, 5, "Main channel.");
