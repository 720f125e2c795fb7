/*
 * Turns one received client frame into an action on the chat server. DispatchFrame splits off the
 * class and code bytes, finds the handler in kFrameRoutes and lets a session without a login reach
 * HandleLogin alone. The handlers cut their fields out of the body with Field, check them, and
 * then broadcast, send to one member by id or change the user's data. A refused login closes the
 * connection, while a later refusal is only told to the sender and the session goes on.
 */
#include "TFrameHandlers.h"

#include "Codec.h"
#include "Frames.h"
#include "NickRules.h"
#include "TChatServer.h"
#include "TSession.h"

namespace {
// Client frames carry the channel in field 1; their payload starts at field 2.
std::string Field(const TReceivedFrame& frame, int index)
{
    return GetField(frame.Body, RS, index + 1);
}

void TellSender(TSession& session, std::string_view text)
{
    session.Send(ShareFrame(BuildServerLine(text)));
}

// The protocol names the sender inside the line and nothing else checks it: a line must start
// with the sender's own nick, and a basic line may not pose as a server line.
bool LineIsOwn(TSession& session, std::uint8_t code, std::string_view field)
{
    // Codes 2 to 4 carry the bare line; code 1 carries a prefix, GS, then the line. A basic line
    // without GS leaves `line` empty, and the nick check below then refuses it.
    std::string_view line = field;
    if (code == 1) {
        const std::size_t gs = field.find(GS);
        if (gs != std::string_view::npos && field.substr(0, gs) == "system") {
            TellSender(session, ServerText::kPosesAsServer);
            return false;
        }
        line = gs == std::string_view::npos ? std::string_view() : field.substr(gs + 1);
    }
    const std::string& nick = session.User().Nick;
    // With the nick "ann" the line needs at least 5 bytes and must open with "ann: "; "anna: hi"
    // fails because the two bytes after "ann" are "a:".
    if (line.size() < nick.size() + 2 || !line.starts_with(nick) || line.substr(nick.size(), 2) != ": ") {
        TellSender(session, ServerText::kNotOwnLine);
        return false;
    }
    return true;
}

// Every name is repeated in the user list each client gets, so its length is bounded.
std::string NameRefusal(const TServerOptions& options, const std::string& nick, const std::string& avatar)
{
    // Sizes are bytes, not characters, and a name exactly at its limit passes. An empty result
    // means accepted.
    if (nick.size() > options.MaxNickBytes)
        return WithNumber(ServerText::kNickTooLong, options.MaxNickBytes);
    if (avatar.size() > options.MaxAvatarBytes)
        return WithNumber(ServerText::kAvatarTooLong, options.MaxAvatarBytes);
    return {};
}

void SendToId(TChatServer& server, TSession& session, const std::string& id, std::string frame)
{
    if (!server.SendTo(id, TBackPressure::ShareLine(std::move(frame), session.Load())))
        TellSender(session, std::string(ServerText::kUnknownId) + id + ".");
}
} // namespace

void HandleLogin(TChatServer& server, TSession& session, const TReceivedFrame& frame)
{
    if (session.LoggedIn())
        return;
    TSessionUser& user = session.User();
    // Written straight into the session before the checks, because a refusal here closes the
    // session anyway.
    user.Nick = Field(frame, 1);
    // The avatar becomes a sub-field of the user list: a stray separator would forge entries.
    user.Avatar = StripControlBytes(Field(frame, 3));
    user.EnterPhrase = StripControlBytes(Field(frame, 4));
    user.ExitPhrase = StripControlBytes(Field(frame, 5));
    if (std::string refusal = NameRefusal(server.Options(), user.Nick, user.Avatar); !refusal.empty())
        return session.CloseWithError(refusal);
    if (const std::string_view problem = NickProblem(user.Nick); !problem.empty())
        return session.CloseWithError(problem);
    // Join comes last, so a name that failed a check never gets that far; a returned value is the
    // clash.
    if (const auto clash = server.Join(session))
        session.CloseWithError(NickClashText(user.Nick, *clash));
}

void HandleLine(TChatServer& server, TSession& session, const TReceivedFrame& frame)
{
    const std::string field = Field(frame, 1);
    if (LineIsOwn(session, frame.Code, field))
        server.Broadcast(TBackPressure::ShareLine(BuildFrame(4, frame.Code, {field}), session.Load()));
}

void HandleRequest(TChatServer& server, TSession& session, const TReceivedFrame& frame)
{
    // The recipient gets the sender's id in place of its own, taken from the session and not from
    // the frame.
    SendToId(server, session, Field(frame, 1), BuildFrame(4, 5, {session.User().Id}));
}

void HandlePrivate(TChatServer& server, TSession& session, const TReceivedFrame& frame)
{
    SendToId(server, session, Field(frame, 1), BuildFrame(4, 6, {session.User().Id, Field(frame, 2)}));
}

void HandleKeepAlive(TChatServer&, TSession&, const TReceivedFrame&)
{
    // Every read already moves the idle clock; the frame needs nothing more.
}

void HandleUserInfo(TChatServer& server, TSession& session, const TReceivedFrame& frame)
{
    std::string nick = Field(frame, 1);
    std::string avatar = StripControlBytes(Field(frame, 2));
    // Nick and avatar stay in locals until ChangeUserInfo, so a name refused here leaves the
    // logged-in user as it was.
    if (std::string refusal = NameRefusal(server.Options(), nick, avatar); !refusal.empty())
        return TellSender(session, refusal);
    if (const std::string_view problem = NickProblem(nick); !problem.empty())
        return TellSender(session, problem);
    if (const auto clash = server.ChangeUserInfo(session, nick, std::move(avatar)))
        TellSender(session, NickClashText(nick, *clash));
}

void HandleStatus(TChatServer& server, TSession& session, const TReceivedFrame& frame)
{
    server.ChangeStatus(session, StatusFromLetters(Field(frame, 1)));
}

void DispatchFrame(TChatServer& server, TSession& session, std::string_view frame)
{
    // `frame` must hold at least one byte. A frame of just the class gets code 0, which no route
    // has, and Body only views the caller's bytes.
    TReceivedFrame received;
    received.Class = static_cast<std::uint8_t>(frame[0]);
    received.Code = frame.size() > 1 ? static_cast<std::uint8_t>(frame[1]) : 0;
    received.Body = frame.size() > 2 ? frame.substr(2) : std::string_view();
    const auto* route = FindRoute(kFrameRoutes, received.Class, received.Code);
    if (!session.LoggedIn() && (!route || route->Handler != HandleLogin))
        return session.CloseWithError(ServerText::kLoginFirst);
    if (route)
        route->Handler(server, session, received);
}
