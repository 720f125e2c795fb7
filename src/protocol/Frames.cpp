#include "Frames.h"

#include "Codec.h"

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

std::vector<TUserRecord> DecodeUserList(std::string_view body)
{
    std::vector<TUserRecord> users;
    const std::vector<std::string_view> fields = SplitFields(body, RS);
    users.reserve(fields.size());
    for (std::string_view field : fields) {
        // A user field holds no RS or US, so each sub-field is found within it alone.
        TUserRecord& user = users.emplace_back();
        user.Nick = FieldView(field, GS, 1);
        user.Id = FieldView(field, GS, 2);
        user.Avatar = FieldView(field, GS, 3);
        user.Status = StatusFromLetters(FieldView(field, GS, 4));
    }
    return users;
}
