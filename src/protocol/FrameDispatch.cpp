#include "FrameDispatch.h"

#include "Codec.h"

#include <array>

namespace {
using THandler = void (*)(std::string_view body, IFrameSink& sink);

std::string_view Field(std::string_view body, int index)
{
    return FieldView(body, RS, index);
}

template <std::size_t N> std::array<std::string_view, N> Fields(std::string_view body)
{
    return FirstFields<N>(body, RS);
}

void LoginAccepted(std::string_view body, IFrameSink& sink)
{
    sink.LoginAccepted(Field(body, 1));
}

void CloseOrder(std::string_view, IFrameSink& sink)
{
    sink.CloseOrder();
}

// Sub-field 1 is "system" exactly: the field holds no RS or US, so it ends at a GS or the end.
bool IsServerLine(std::string_view field)
{
    constexpr std::string_view System = "system";
    return field.starts_with(System) && (field.size() == System.size() || field[System.size()] == GS);
}

// The server speaks through the basic line with the sender "system".
void BasicLine(std::string_view body, IFrameSink& sink)
{
    const std::string_view field = Field(body, 1);
    if (IsServerLine(field))
        sink.ChatLine(FieldView(field, GS, 2), mkSystem);
    else
        sink.ChatLine(field, mkBasic);
}

template <TMessageKind Kind> void KindLine(std::string_view body, IFrameSink& sink)
{
    sink.ChatLine(Field(body, 1), Kind);
}

void Request(std::string_view body, IFrameSink& sink)
{
    sink.Request(Field(body, 1));
}

void PrivateMessage(std::string_view body, IFrameSink& sink)
{
    const auto [id, text] = Fields<2>(body);
    sink.PrivateMessage(id, text);
}

void UserList(std::string_view body, IFrameSink& sink)
{
    sink.UserList(DecodeUserList(body));
}

// The wire order is Id, nick, avatar; the event's is Id, avatar, nick.
void UserInfo(std::string_view body, IFrameSink& sink)
{
    const auto [id, nick, avatar] = Fields<3>(body);
    sink.UserInfo(id, avatar, nick);
}

void UserStatus(std::string_view body, IFrameSink& sink)
{
    const auto [id, letters] = Fields<2>(body);
    sink.UserStatus(id, StatusFromLetters(letters));
}

void ChannelList(std::string_view body, IFrameSink& sink)
{
    sink.ChannelList(SplitFields(body, RS));
}

void ServerError(std::string_view body, IFrameSink& sink)
{
    sink.ServerError(Field(body, 1));
}

struct TFrameRoute
{
    std::uint8_t Class;
    std::uint8_t Code;
    bool AnyCode;
    THandler Handle;
};

constexpr std::array<TFrameRoute, 13> kFrameRoutes = {{
    {3, 1, false, LoginAccepted},
    {3, 4, false, CloseOrder},
    {4, 1, false, BasicLine},
    {4, 2, false, KindLine<mkWhisper>},
    {4, 3, false, KindLine<mkThink>},
    {4, 4, false, KindLine<mkShout>},
    {4, 5, false, Request},
    {4, 6, false, PrivateMessage},
    {4, 9, false, UserList},
    {4, 13, false, UserInfo},
    {4, 14, false, UserStatus},
    {5, 5, false, ChannelList},
    {20, 0, true, ServerError},
}};

// Linear: a dozen routes, each a two-byte compare.
THandler FindHandler(std::uint8_t frameClass, std::uint8_t code)
{
    for (const TFrameRoute& route : kFrameRoutes) {
        if (route.Class == frameClass && (route.AnyCode || route.Code == code))
            return route.Handle;
    }
    return nullptr;
}
} // namespace

void DispatchFrame(std::string_view piece, IFrameSink& sink)
{
    if (piece.empty())
        return;
    // A piece of one byte has code 0 and an empty body.
    const auto frameClass = static_cast<std::uint8_t>(piece[0]);
    const auto code = piece.size() > 1 ? static_cast<std::uint8_t>(piece[1]) : std::uint8_t{0};
    if (THandler handle = FindHandler(frameClass, code))
        handle(piece.size() > 2 ? piece.substr(2) : std::string_view(), sink);
}
