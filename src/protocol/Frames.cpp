#include "Frames.h"

#include "Codec.h"
#include "TSeparatorScanner.h"

#include <algorithm>
#include <array>

std::string BuildFrame(std::uint8_t frameClass, std::uint8_t code,
                       std::initializer_list<std::string_view> fields)
{
    std::string frame;
    frame.push_back(static_cast<char>(frameClass));
    frame.push_back(static_cast<char>(code));
    bool first = true;
    for (std::string_view field : fields) {
        if (!first)
            frame.push_back(RS);
        frame.append(field);
        first = false;
    }
    frame.push_back(US);
    return frame;
}

std::string BuildLogin(std::string_view nick, std::string_view avatar, std::string_view enterPhrase,
                       std::string_view exitPhrase)
{
    return BuildFrame(3, 1,
                      {kMainChannel, StripControlBytes(nick), "", StripControlBytes(avatar),
                       StripControlBytes(enterPhrase), StripControlBytes(exitPhrase)});
}

std::string BuildLine(TMessageKind kind, std::string_view fontString, std::string_view nick,
                      std::string_view text)
{
    std::string line = StripControlBytes(nick) + ": " + StripControlBytes(text);
    switch (kind) {
    case mkBasic:
        return BuildFrame(4, 1, {kMainChannel, StripControlBytes(fontString) + GS + line});
    case mkWhisper:
        return BuildFrame(4, 2, {kMainChannel, line});
    case mkThink:
        return BuildFrame(4, 3, {kMainChannel, line});
    case mkShout:
        return BuildFrame(4, 4, {kMainChannel, line});
    default:
        return {};
    }
}

std::string BuildRequest(std::string_view id)
{
    return BuildFrame(4, 5, {kMainChannel, StripControlBytes(id)});
}

std::string BuildPrivate(std::string_view id, std::string_view text)
{
    return BuildFrame(4, 6, {kMainChannel, StripControlBytes(id), StripControlBytes(text)});
}

std::string BuildKeepAlive()
{
    return std::string{4, 12, US};
}

std::string BuildUserInfo(std::string_view nick, std::string_view avatar)
{
    return BuildFrame(4, 13, {kMainChannel, StripControlBytes(nick), StripControlBytes(avatar)});
}

std::string BuildStatus(TUserStatus status)
{
    return BuildFrame(4, 14, {kMainChannel, StatusToLetter(status)});
}

std::vector<TUserRecord> DecodeUserList(std::string_view body)
{
    // One pass. The users are those CountSeparators counts: the first byte is always looked at,
    // then separators up to the first US after it, never the last byte. Each user is the field
    // GetField would give: it ends at an RS or a US, and after a US the next RS is still searched
    // for. Within a user, sub-fields are the runs between GS bytes.
    if (body.empty())
        return {TUserRecord{}};
    const char* begin = body.data();
    const char* end = begin + body.size();
    std::vector<TUserRecord> users;
    // Every RS at most starts a user: one cheap count spares the copies of a growing roster.
    users.reserve(static_cast<std::size_t>(std::count(begin, end, RS)) + 1);
    const char* counted = begin + std::max<std::size_t>(1, body.size() - 1);
    TSeparatorScanner scanner(begin, end);
    std::array<std::string_view, 4> sub{};
    std::size_t part = 0;
    const char* start = begin;
    while (true) {
        const char* at = scanner.Next();
        if (at < end && *at == GS) {
            if (part < sub.size())
                sub[part++] = std::string_view(start, static_cast<std::size_t>(at - start));
            start = at + 1;
            continue;
        }
        if (part < sub.size())
            sub[part] = std::string_view(start, static_cast<std::size_t>(at - start));
        users.push_back({sub[0], sub[1], sub[2], StatusFromLetters(sub[3])});
        while (at < end && *at != RS) {
            if (*at == US && at > begin)
                return users;
            at = scanner.Next();
        }
        if (at == end || at >= counted)
            return users;
        sub = {};
        part = 0;
        start = at + 1;
    }
}
