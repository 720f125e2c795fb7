#include "Frames.h"

#include "Codec.h"

std::string BuildFrame(std::uint8_t frameClass, std::uint8_t code, std::initializer_list<std::string_view> fields)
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

std::string BuildLine(TMessageKind kind, std::string_view fontString, std::string_view nick, std::string_view text)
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
// Sub-field `index` (1..4) of one user field, which holds no RS or US.
std::string_view SubField(std::string_view field, int index)
{
    for (int i = 1; i < index; ++i) {
        std::size_t gs = field.find(GS);
        if (gs == std::string_view::npos)
            return {};
        field.remove_prefix(gs + 1);
    }
    return field.substr(0, field.find(GS));
}
} // namespace

std::vector<TUserRecord> DecodeUserList(std::string_view body)
{
    // The field count follows CountSeparators, whose last-byte quirk a trailing RS without US hits.
    const int fieldCount = CountSeparators(body, RS) + 1;
    std::vector<TUserRecord> users;
    users.reserve(static_cast<std::size_t>(fieldCount));
    std::size_t pos = 0;
    for (int i = 0; i < fieldCount; ++i) {
        std::size_t end = pos;
        while (end < body.size() && body[end] != RS && body[end] != US)
            ++end;
        std::string_view field = body.substr(pos, end - pos);
        TUserRecord& user = users.emplace_back();
        user.Nick = SubField(field, 1);
        user.Id = SubField(field, 2);
        user.Avatar = SubField(field, 3);
        user.Status = StatusFromLetters(SubField(field, 4));
        // A US ends a field but not the scan for the next separator.
        pos = body.find(RS, end);
        pos = pos == std::string_view::npos ? body.size() : pos + 1;
    }
    return users;
}
