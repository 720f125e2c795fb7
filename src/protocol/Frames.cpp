#include "Frames.h"

#include "Codec.h"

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
                      {MainChannel, StripControlBytes(nick), "", StripControlBytes(avatar),
                       StripControlBytes(enterPhrase), StripControlBytes(exitPhrase)});
}

std::string BuildLine(TMessageKind kind, std::string_view fontString, std::string_view nick,
                      std::string_view text)
{
    std::string line = StripControlBytes(nick) + ": " + StripControlBytes(text);
    switch (kind) {
    case mkBasic:
        return BuildFrame(4, 1, {MainChannel, StripControlBytes(fontString) + GS + line});
    case mkWhisper:
        return BuildFrame(4, 2, {MainChannel, line});
    case mkThink:
        return BuildFrame(4, 3, {MainChannel, line});
    case mkShout:
        return BuildFrame(4, 4, {MainChannel, line});
    default:
        return {};
    }
}

std::string BuildRequest(std::string_view id)
{
    return BuildFrame(4, 5, {MainChannel, StripControlBytes(id)});
}

std::string BuildPrivate(std::string_view id, std::string_view text)
{
    return BuildFrame(4, 6, {MainChannel, StripControlBytes(id), StripControlBytes(text)});
}

std::string BuildKeepAlive()
{
    return std::string{4, 12, US};
}

std::string BuildUserInfo(std::string_view nick, std::string_view avatar)
{
    return BuildFrame(4, 13, {MainChannel, StripControlBytes(nick), StripControlBytes(avatar)});
}

std::string BuildStatus(TUserStatus status)
{
    return BuildFrame(4, 14, {MainChannel, StatusToLetter(status)});
}

namespace {
// A user field holds no RS or US, so its sub-fields are simply the runs between GS bytes.
TUserRecord DecodeUser(std::string_view field)
{
    std::array<std::string_view, 4> sub{};
    std::size_t part = 0;
    std::size_t start = 0;
    for (std::size_t pos = 0; pos < field.size() && part < sub.size(); ++pos) {
        if (field[pos] == GS) {
            sub[part++] = field.substr(start, pos - start);
            start = pos + 1;
        }
    }
    if (part < sub.size())
        sub[part] = field.substr(start);
    return {sub[0], sub[1], sub[2], StatusFromLetters(sub[3])};
}
} // namespace

std::vector<TUserRecord> DecodeUserList(std::string_view body)
{
    // One pass. The users are those CountSeparators counts: the first byte is always looked at,
    // then separators up to the first US after it, never the last byte. Each user is the field
    // GetField would give, so after a US the next separator is still searched for.
    if (body.empty())
        return {TUserRecord{}};
    std::vector<TUserRecord> users;
    const char* begin = body.data();
    const char* end = begin + body.size();
    const char* counted = begin + std::max<std::size_t>(1, body.size() - 1);
    bool countEnded = false;
    const char* from = begin;
    while (true) {
        const char* stop = FindEither(from, end, RS, US);
        users.push_back(DecodeUser(std::string_view(from, static_cast<std::size_t>(stop - from))));
        while (stop < end && *stop == US) {
            countEnded = countEnded || stop > begin;
            stop = FindEither(stop + 1, end, RS, US);
        }
        if (stop == end || countEnded || stop >= counted)
            return users;
        from = stop + 1;
    }
}
