#include "NickRules.h"

#include "ServerFrames.h"

#include <array>
#include <utility>

namespace {
constexpr unsigned char kNoBreakSpace = 0xA0;
constexpr unsigned char kSoftHyphen = 0xAD; // invisible, so a nick with it looks like one without
constexpr unsigned char kUnassigned = 0x98; // no character in cp1251

bool IsBlank(unsigned char c)
{
    return c == ' ' || c == kNoBreakSpace;
}

bool IsControl(unsigned char c)
{
    return c < 0x20 || c == 0x7F || c == kUnassigned || c == kSoftHyphen;
}

// The cp1251 capitals outside the runs A-Z and А-Я, with their small letters.
constexpr std::pair<unsigned char, unsigned char> kOddCapitals[] = {
    {0x80, 0x90}, // Ђ ђ
    {0x81, 0x83}, // Ѓ ѓ
    {0x8A, 0x9A}, // Љ љ
    {0x8C, 0x9C}, // Њ њ
    {0x8D, 0x9D}, // Ќ ќ
    {0x8E, 0x9E}, // Ћ ћ
    {0x8F, 0x9F}, // Џ џ
    {0xA1, 0xA2}, // Ў ў
    {0xA3, 0xBC}, // Ј ј
    {0xA5, 0xB4}, // Ґ ґ
    {0xA8, 0xB8}, // Ё ё
    {0xAA, 0xBA}, // Є є
    {0xAF, 0xBF}, // Ї ї
    {0xB2, 0xB3}, // І і
    {0xBD, 0xBE}, // Ѕ ѕ
};

constexpr auto kSmallLetters = [] {
    std::array<unsigned char, 256> small{};
    for (std::size_t c = 0; c < small.size(); ++c)
        small[c] = static_cast<unsigned char>(c);
    for (unsigned char c = 'A'; c <= 'Z'; ++c)
        small[c] = static_cast<unsigned char>(c + 32);
    for (std::size_t c = 0xC0; c <= 0xDF; ++c)
        small[c] = static_cast<unsigned char>(c + 32);
    for (const auto& [capital, letter] : kOddCapitals)
        small[capital] = letter;
    return small;
}();
} // namespace

std::string_view NickProblem(std::string_view nick)
{
    if (nick.empty())
        return ServerText::kEmptyNick;
    for (char c : nick)
        if (IsControl(static_cast<unsigned char>(c)))
            return ServerText::kNickHasControl;
    for (std::size_t i = 0; i + 1 < nick.size(); ++i)
        if (nick[i] == ':' && IsBlank(static_cast<unsigned char>(nick[i + 1])))
            return ServerText::kNickLineMark;
    if (IsBlank(static_cast<unsigned char>(nick.front())) || IsBlank(static_cast<unsigned char>(nick.back())))
        return ServerText::kNickEdgeBlank;
    return {};
}

std::string NickKey(std::string_view nick)
{
    std::string key;
    key.reserve(nick.size());
    for (char c : nick) {
        const auto byte = static_cast<unsigned char>(c);
        if (!IsBlank(byte))
            key.push_back(static_cast<char>(kSmallLetters[byte]));
    }
    return key;
}
