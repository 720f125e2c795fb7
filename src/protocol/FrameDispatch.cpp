#include "FrameDispatch.h"

#include "Codec.h"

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
    constexpr std::string_view System = "system";
    return field.starts_with(System) && (field.size() == System.size() || field[System.size()] == GS);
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

// Classes 0 to 20 by code: the route's place in kFrameRoutes plus one, 0 for none.
constexpr std::size_t RoutedClasses = 21;
constexpr auto kRouteIndex = [] {
    std::array<std::array<std::uint8_t, 256>, RoutedClasses> index{};
    for (std::size_t route = 0; route < kFrameRoutes.size(); ++route) {
        const TFrameRoute& r = kFrameRoutes[route];
        for (std::size_t code = 0; code < 256; ++code) {
            if (r.AnyCode || r.Code == code)
                index[r.Class][code] = static_cast<std::uint8_t>(route + 1);
        }
    }
    return index;
}();

THandler FindHandler(std::uint8_t frameClass, std::uint8_t code)
{
    if (frameClass >= RoutedClasses)
        return nullptr;
    const std::uint8_t route = kRouteIndex[frameClass][code];
    return route == 0 ? nullptr : kFrameRoutes[route - 1].Handle;
}
} // namespace

void DispatchFrame(std::string_view piece, TFrameSink& sink)
{
    if (piece.empty())
        return;
    // A piece of one byte has code 0 and an empty body.
    const auto frameClass = static_cast<std::uint8_t>(piece[0]);
    const auto code = piece.size() > 1 ? static_cast<std::uint8_t>(piece[1]) : std::uint8_t{0};
    if (THandler handle = FindHandler(frameClass, code))
        handle(piece.size() > 2 ? piece.substr(2) : std::string_view(), sink);
}
