#pragma once

#include "Types.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

//  class | code | field 1 RS field 2 RS ... field n | US
//  Texts are cp1251 bytes, unescaped; sub-fields are split by GS.
inline constexpr std::string_view kMainChannel = "Main channel.";

// Plain concatenation; the caller is responsible for the fields' content.
std::string BuildFrame(std::uint8_t frameClass, std::uint8_t code,
                       std::initializer_list<std::string_view> fields);

// Frames the client sends. Every text passes through StripControlBytes.
std::string BuildLogin(std::string_view nick, std::string_view avatar, std::string_view enterPhrase,
                       std::string_view exitPhrase);
// Empty for kinds other than basic, whisper, think and shout.
std::string BuildLine(TMessageKind kind, std::string_view fontString, std::string_view nick,
                      std::string_view text);
std::string BuildRequest(std::string_view id);
std::string BuildPrivate(std::string_view id, std::string_view text);
std::string BuildKeepAlive();
std::string BuildUserInfo(std::string_view nick, std::string_view avatar);
std::string BuildStatus(TUserStatus status);

// Views into the decoded body: valid as long as the body is.
struct TUserRecord
{
    std::string_view Nick;
    std::string_view Id;
    std::string_view Avatar;
    TUserStatus Status = usNormal;
};

// One pass over a user-list body (fields on RS, sub-fields on GS, up to the first US). Same
// result as GetField per field, without rescanning from the start for every user.
std::vector<TUserRecord> DecodeUserList(std::string_view body);
