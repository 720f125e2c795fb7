#include "FrameDispatch.h"

#include "Codec.h"
#include "TFrameRoute.h"

#include <array>

namespace {
using THandler = void (*)(std::string_view body, TFrameSink& sink);

std::string_view FirstField(std::string_view body)
{
    return FirstFields<1>(body, RS)[0];
}

template <std::size_t N> std::array<std::string_view, N> Fields(std::string_view body)
{
    return FirstFields<N>(body, RS);
}

void LoginAccepted(std::string_view body, TFrameSink& sink)
{
    sink.LoginAccepted(FirstField(body));
}

void CloseOrder(std::string_view, TFrameSink& sink)
{
    sink.CloseOrder();
}

// Sub-field 1 is "system" exactly: the field holds no RS or US, so it ends at a GS or the end.
bool IsServerLine(std::string_view field)
{
    constexpr std::string_view kSystem = "system";
    return field.starts_with(kSystem) && (field.size() == kSystem.size() || field[kSystem.size()] == GS);
}

// The server speaks through the basic line with the sender "system".
void BasicLine(std::string_view body, TFrameSink& sink)
{
    const std::string_view field = FirstField(body);
    if (IsServerLine(field))
        sink.ChatLine(FieldView(field, GS, 2), mkSystem);
    else
        sink.ChatLine(field, mkBasic);
}

template <TMessageKind Kind> void KindLine(std::string_view body, TFrameSink& sink)
{
    sink.ChatLine(FirstField(body), Kind);
}

void Request(std::string_view body, TFrameSink& sink)
{
    sink.Request(FirstField(body));
}

void PrivateMessage(std::string_view body, TFrameSink& sink)
{
    const auto [id, text] = Fields<2>(body);
    sink.PrivateMessage(id, text);
}

void UserList(std::string_view body, TFrameSink& sink)
{
    sink.UserList(DecodeUserList(body));
}

// The wire order is Id, nick, avatar; the event's is Id, avatar, nick.
void UserInfo(std::string_view body, TFrameSink& sink)
{
    const auto [id, nick, avatar] = Fields<3>(body);
    sink.UserInfo(id, avatar, nick);
}

void UserStatus(std::string_view body, TFrameSink& sink)
{
    const auto [id, letters] = Fields<2>(body);
    sink.UserStatus(id, StatusFromLetters(letters));
}

void ChannelList(std::string_view body, TFrameSink& sink)
{
    sink.ChannelList(SplitFields(body, RS));
}

void ServerError(std::string_view body, TFrameSink& sink)
{
    sink.ServerError(FirstField(body));
}

constexpr std::array<TFrameRoute<THandler>, 13> kFrameRoutes = {{
    {3, 1, LoginAccepted},
    {3, 4, CloseOrder},
    {4, 1, BasicLine},
    {4, 2, KindLine<mkWhisper>},
    {4, 3, KindLine<mkThink>},
    {4, 4, KindLine<mkShout>},
    {4, 5, Request},
    {4, 6, PrivateMessage},
    {4, 9, UserList},
    {4, 13, UserInfo},
    {4, 14, UserStatus},
    {5, 5, ChannelList},
    {20, 0, ServerError, true},
}};
} // namespace

void DispatchFrame(std::string_view piece, TFrameSink& sink)
{
    if (piece.empty())
        return;
    // A piece of one byte has code 0 and an empty body.
    const auto frameClass = static_cast<std::uint8_t>(piece[0]);
    const auto code = piece.size() > 1 ? static_cast<std::uint8_t>(piece[1]) : std::uint8_t{0};
    if (const auto* route = FindRoute(kFrameRoutes, frameClass, code))
        route->Handler(piece.size() > 2 ? piece.substr(2) : std::string_view(), sink);
}
