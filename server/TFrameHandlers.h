#pragma once

#include "TFrameRoute.h"

#include <array>
#include <cstdint>
#include <string_view>

class TChatServer;
class TSession;

struct TReceivedFrame
{
    std::uint8_t Class = 0;
    std::uint8_t Code = 0;
    std::string_view Body; // after the class and code bytes, US included
};

using TFrameHandler = void (*)(TChatServer& server, TSession& session, const TReceivedFrame& frame);

void HandleLogin(TChatServer& server, TSession& session, const TReceivedFrame& frame);
void HandleLine(TChatServer& server, TSession& session, const TReceivedFrame& frame);
void HandleRequest(TChatServer& server, TSession& session, const TReceivedFrame& frame);
void HandlePrivate(TChatServer& server, TSession& session, const TReceivedFrame& frame);
void HandleKeepAlive(TChatServer& server, TSession& session, const TReceivedFrame& frame);
void HandleUserInfo(TChatServer& server, TSession& session, const TReceivedFrame& frame);
void HandleStatus(TChatServer& server, TSession& session, const TReceivedFrame& frame);

// The four spoken kinds share one handler; the code picks the kind.
inline constexpr std::array<TFrameRoute<TFrameHandler>, 10> kFrameRoutes{{
    {3, 1, HandleLogin},
    {4, 1, HandleLine},
    {4, 2, HandleLine},
    {4, 3, HandleLine},
    {4, 4, HandleLine},
    {4, 5, HandleRequest},
    {4, 6, HandlePrivate},
    {4, 12, HandleKeepAlive},
    {4, 13, HandleUserInfo},
    {4, 14, HandleStatus},
}};

// Frames of other classes and codes are ignored once logged in; before the login, anything but
// the login closes the connection with an error frame.
void DispatchFrame(TChatServer& server, TSession& session, std::string_view frame);
