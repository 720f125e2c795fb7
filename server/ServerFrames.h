#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// A frame encoded once and shared by every receiver's queue.
using TSharedFrame = std::shared_ptr<const std::string>;

TSharedFrame ShareFrame(std::string frame);

// Frames the server sends. They carry no channel field: field 1 is already payload.
std::string BuildWelcome();
std::string BuildChannelList();
// 4/1 whose field is "system", GS, the text: the client shows it as a system line.
std::string BuildServerLine(std::string_view text);
std::string BuildError(std::string_view text);
// The refusal of a nick that reads as `holder`'s.
std::string NickClashText(const std::string& wanted, const std::string& holder);

// `text` with its "%1" replaced by the number.
std::string WithNumber(std::string_view text, std::size_t number);

// The texts the server says, in one place.
namespace ServerText {
inline constexpr std::string_view kWelcome = "Welcome to the Quillo 2000 chat server.";
inline constexpr std::string_view kShuttingDown = "The server is shutting down.";
inline constexpr std::string_view kLoginFirst = "Log in first: the first frame must be the login.";
inline constexpr std::string_view kEmptyNick = "The nick name is empty.";
inline constexpr std::string_view kNickTooLong = "The nick name is too long (the limit is %1 bytes).";
inline constexpr std::string_view kAvatarTooLong = "The avatar name is too long (the limit is %1 bytes).";
inline constexpr std::string_view kNickInUse = "The nick name is already in use: ";
inline constexpr std::string_view kNickLookalike =
    "The nick name differs only in letter case or blanks from one in use: ";
inline constexpr std::string_view kNickHasControl = "The nick name may not hold control characters.";
inline constexpr std::string_view kNickEdgeBlank = "The nick name may not begin or end with a blank.";
inline constexpr std::string_view kNickLineMark =
    "The nick name may not contain a colon followed by a blank: "
    "lines would seem to come from someone else.";
inline constexpr std::string_view kFrameTooLarge = "The frame is too large (the limit is 65536 bytes).";
inline constexpr std::string_view kStalled = "Dropped: nothing sent to you was read for %1 seconds.";
inline constexpr std::string_view kQueueFull =
    "Dropped: more than %1 MiB waited for you to read, far more than a reading client ever has.";
inline constexpr std::string_view kLoginTimeout = "No login arrived in time.";
inline constexpr std::string_view kIdleTimeout = "Nothing was heard from you for too long.";
inline constexpr std::string_view kFrameTimeout = "A frame was begun and not finished in time.";
inline constexpr std::string_view kNotOwnLine =
    "Line not relayed: a line must begin with your own nick name and \": \".";
inline constexpr std::string_view kPosesAsServer =
    "Line not relayed: the font \"system\" is kept for server lines.";
inline constexpr std::string_view kUnknownId = "No user with the Id ";
inline constexpr std::string_view kTooManyFromAddress =
    "Too many connections from your address (the limit is %1).";
inline constexpr std::string_view kConnectingTooFast =
    "Too many new connections from your address; try again in a few seconds.";
inline constexpr std::string_view kServerFull = "The server is full; try again later.";
inline constexpr std::string_view kEntered = " entered the chat.";
inline constexpr std::string_view kLeft = " left the chat.";
inline constexpr std::string_view kClusterDown =
    "The chat is out of reach for a moment: please try again shortly.";
} // namespace ServerText
