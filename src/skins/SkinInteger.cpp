/*
 * Turns the text of one skin value into an int in one pass from left to right: blanks, sign, base
 * prefix, then digits up to the very end. The magnitude grows in 64 bits and is held to a limit
 * after each digit, and the sign is applied last. Text that breaks the syntax or the limit gives
 * nullopt.
 */
#include "SkinInteger.h"

#include <cstdint>

namespace {

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

std::optional<int> ParseSkinInteger(QStringView text, bool allowLeadingBlanks)
{
    qsizetype i = 0;
    while (allowLeadingBlanks && i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // No digits are left: the text was empty, or only blanks, a sign, "$" or "0x".
    if (i == text.size())
        return std::nullopt;
    const std::uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const int digit = HexDigit(text[i]);
        if (digit < 0 || digit >= base)
            return std::nullopt;
        value = value * std::uint64_t(base) + std::uint64_t(digit);
        if (value > limit)
            return std::nullopt;
    }
    const auto bits = static_cast<std::uint32_t>(value);
    // Negating as unsigned cannot overflow: "-2147483648" keeps its bits 0x80000000, and "-$1"
    // becomes 0xFFFFFFFF, which is -1.
    const auto result = static_cast<std::int32_t>(negative ? 0u - bits : bits);
    return result;
}
