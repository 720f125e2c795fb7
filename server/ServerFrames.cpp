/*
 * Encodes the server's own messages through BuildFrame and wraps finished frames for sharing, so
 * many queues can hold one buffer.
 */
#include "ServerFrames.h"

#include "Codec.h"
#include "Frames.h"

TSharedFrame ShareFrame(std::string frame)
{
    return std::make_shared<const std::string>(std::move(frame));
}

std::string BuildWelcome()
{
    return BuildFrame(3, 1, {ServerText::kWelcome});
}

std::string BuildChannelList()
{
    return BuildFrame(5, 5, {kMainChannel});
}

std::string BuildServerLine(std::string_view text)
{
    std::string field = "system";
    field.push_back(GS);
    field.append(text);
    return BuildFrame(4, 1, {field});
}

std::string BuildError(std::string_view text)
{
    return BuildFrame(20, 1, {text});
}

std::string WithNumber(std::string_view text, std::size_t number)
{
    // Only the first "%1" is replaced; a text without one comes back unchanged.
    std::string result(text);
    if (const std::size_t at = result.find("%1"); at != std::string::npos)
        result.replace(at, 2, std::to_string(number));
    return result;
}

std::string NickClashText(const std::string& wanted, const std::string& holder)
{
    // Compares exact bytes: "Bob" against holder "bob" gets the lookalike text.
    return std::string(wanted == holder ? ServerText::kNickInUse : ServerText::kNickLookalike) + holder;
}
