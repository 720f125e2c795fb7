/*
 * Runs each one-byte nick from 1 to 255 through NickKey and expects the small letter, in cp1251,
 * as its key.
 */
#include "NickRules.h"

#include "Cp1251.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// Unicode's own capital-to-small rule for the scripts cp1251 holds.
char16_t SmallOf(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return static_cast<char16_t>(c + 0x20);
    // This block lies 0x50 from its small letters, the next only 0x20: 0x0401 becomes 0x0451,
    // 0x0410 becomes 0x0430.
    if (c >= 0x0400 && c <= 0x040F)
        return static_cast<char16_t>(c + 0x50);
    if (c >= 0x0410 && c <= 0x042F)
        return static_cast<char16_t>(c + 0x20);
    if (c == 0x0490)
        return 0x0491;
    return c;
}

TEST(NickRulesTest, EveryCp1251CapitalReadsAsItsSmallLetter)
{
    for (int byte = 1; byte < 256; ++byte) {
        const std::string nick(1, static_cast<char>(byte));
        SCOPED_TRACE(byte);
        const char16_t c = Cp1251ToUtf16(nick)[0];
        // Blanks, the no-break one included, drop out of the key.
        if (c == u' ' || c == 0x00A0) {
            EXPECT_EQ(NickKey(nick), "");
            continue;
        }
        EXPECT_EQ(NickKey(nick), Utf16ToCp1251(std::u16string(1, SmallOf(c))));
    }
}
} // namespace
