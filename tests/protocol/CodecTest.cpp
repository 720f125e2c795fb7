/*
 * Pins down how separator-delimited wire text is cut into fields, counted, scanned, substituted
 * and stripped, and how status letters map to statuses. GetField is checked against literal
 * expectations and then serves as the reference for the one-pass splitters, so a change in its
 * edge cases has to be carried over to them. The block scanners are measured against positions or
 * bit masks worked out byte by byte. The tests share no mutable state.
 */
#include "Codec.h"

#include "Separators.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {
// The wire's separators, stated apart from the codec: every other test takes them from it.
TEST(CodecTest, SeparatorsAreTheBytes29To31)
{
    EXPECT_EQ(GS, 29);
    EXPECT_EQ(RS, 30);
    EXPECT_EQ(US, 31);
}

// One call and its result. Index counts from 1; zero, negative numbers and positions past the last
// field are valid input and give an empty string.
struct TFieldCase
{
    std::string Text;
    char Separator;
    int Index;
    std::string Expected;
};

TEST(CodecTest, GetFieldCases)
{
    const std::vector<TFieldCase> cases = {
        {"a" + Rs + "b", RS, 1, "a"},
        {"a" + Rs + "b", RS, 2, "b"},
        {"a" + Rs + "b", RS, 3, ""},
        {"a" + Rs + "b", RS, 0, ""},
        {"a" + Rs + "b", RS, -1, ""},
        {"x|y|", '|', 3, ""},
        {"x|y|", '|', 2, "y"},
        {"", '|', 1, ""},
        {"", '|', 2, ""},
        // A US ends every field, whatever the separator...
        {"ab" + Us + "cd", '|', 1, "ab"},
        {"ab" + Us + "cd", RS, 1, "ab"},
        // ...but does not stop the search for later separators.
        {"a" + Us + "b" + Rs + "c", RS, 2, "c"},
        {"a" + Rs + Rs + "c", RS, 2, ""},
        {"a" + Rs + Rs + "c", RS, 3, "c"},
        {"f|1" + Gs + "nick: hi", GS, 2, "nick: hi"},
    };
    for (const TFieldCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.Index << " of " << testing::PrintToString(c.Text));
        EXPECT_EQ(GetField(c.Text, c.Separator, c.Index), c.Expected);
        EXPECT_EQ(FieldView(c.Text, c.Separator, c.Index), c.Expected);
    }
}

TEST(CodecTest, CountSeparatorsCases)
{
    const std::vector<std::pair<std::string, int>> cases = {
        {"a" + Rs + "b" + Us, 1},
        {"", 0},
        {Rs, 1},       // the first byte is always examined
        {"a" + Rs, 0}, // the last byte is not
        {Rs + Rs, 1},
        {"a" + Rs + "b" + Rs + Us + Rs + "c", 2}, // counting ends at the first US
        {Us + Rs + Rs, 1}, // a US at the very start is passed over, like any first byte
        {"a" + Rs + "b" + Rs + "c", 2},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_EQ(CountSeparators(text, RS), expected);
    }
}

// SplitFields and FirstFields must agree with GetField field by field, quirks included.
TEST(CodecTest, OnePassSplittersMatchGetField)
{
    const std::vector<std::string> texts = {
        "",
        Us,
        "a",
        "a" + Rs,
        "a" + Rs + Us,
        Rs + Rs + Us,
        "a" + Rs + "b" + Rs + "c" + Us,
        "a" + Us + "x" + Rs + "b" + Us,
        "a" + Rs + "b" + Us + Rs + "c" + Rs + "d",
        Us + Rs + "b",
        "n1" + Gs + "1" + Gs + "av" + Gs + "o" + Rs + "n2" + Gs + "2" + Us,
        // Long enough to cross the scanner's sixteen-byte blocks at every offset.
        std::string(15, 'a') + Rs + std::string(16, 'b') + Us + std::string(17, 'c') + Rs +
            std::string(33, 'd'),
        std::string(31, 'a') + Us + Rs + std::string(1, 'b') + Rs + std::string(47, 'c') + Rs,
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(testing::PrintToString(text));
        const std::vector<std::string_view> fields = SplitFields(text, RS);
        // An empty text counts 0 separators yet yields one empty field, and "a" RS also yields one
        // field because a final separator is not counted.
        ASSERT_EQ(static_cast<int>(fields.size()), CountSeparators(text, RS) + 1);
        for (std::size_t i = 0; i < fields.size(); ++i)
            EXPECT_EQ(fields[i], GetField(text, RS, static_cast<int>(i) + 1)) << "field " << i + 1;
        // SplitFields ends at a US after the first byte, but FirstFields keeps looking: for "a" US
        // "x" RS "b" US the split holds just "a", while the second slot here must be "b". Slots
        // beyond the last field must be empty.
        const auto first = FirstFields<5>(text, RS);
        for (std::size_t i = 0; i < first.size(); ++i)
            EXPECT_EQ(first[i], GetField(text, RS, static_cast<int>(i) + 1)) << "first field " << i + 1;
    }
}

// The block scanners against a plain search, for every length and every position of the match.
TEST(CodecTest, FindEitherAtEveryOffset)
{
    for (std::size_t length = 0; length <= 140; ++length) {
        for (std::size_t at = 0; at <= length; ++at) {
            // When at equals length no separator is planted, and the scanner must return the end
            // pointer. Otherwise even positions get US and odd ones RS, so both searched bytes are
            // exercised.
            std::string text(length, 'x');
            if (at < length)
                text[at] = (at % 2) ? RS : US;
            const char* found = FindEither(text.data(), text.data() + text.size(), RS, US);
            ASSERT_EQ(static_cast<std::size_t>(found - text.data()), at) << "length " << length;
        }
    }
}

#if QUILLO_WIDE_SCAN
TEST(CodecTest, SeparatorMasksMarkBytes29To31)
{
    std::mt19937 random(31);
    for (int sample = 0; sample < 200; ++sample) {
        std::string block(64, 'a');
        // About half the bytes are drawn from 26 to 33, so the neighbours 28 and 32 turn up often
        // and expose an off-by-one range; the rest come from all byte values. The fixed seed keeps
        // a failure repeatable.
        for (char& c : block)
            c = static_cast<char>(random() % 2 ? 26 + random() % 8 : random() % 256);
        unsigned long long expected = 0;
        // Bit i stands for byte i. The cast comes before the shift because a bool would be
        // promoted to int, too narrow for shifts up to 63.
        for (std::size_t i = 0; i < block.size(); ++i)
            expected |= static_cast<unsigned long long>(block[i] == GS || block[i] == RS || block[i] == US)
                        << i;
        ASSERT_EQ(ByteScan::SeparatorMask64(block.data()), expected);
        ASSERT_EQ(ByteScan::SeparatorMask64Narrow(block.data()), expected);
    }
}
#endif

TEST(CodecTest, ReplaceAllCases)
{
    struct TCase
    {
        std::string Text, Pattern, Replacement, Expected;
    };
    // Matches are taken from the left without overlap: in "aaa" the first two bytes become "b" and
    // the last "a" stays. An empty pattern leaves the text alone, and case matters.
    const std::vector<TCase> cases = {
        {"%name and %name", "%name", "Bob", "Bob and Bob"},
        // Inserted text is never searched again.
        {"%name and %name", "%name", "<%name>", "<%name> and <%name>"},
        {"aaa", "aa", "b", "ba"},
        {"text", "", "x", "text"},
        {"text", "%message", "x", "text"},
        {"%Name", "%name", "x", "%Name"},
        {"", "%name", "x", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text + " / " + c.Pattern);
        EXPECT_EQ(ReplaceAll(c.Text, c.Pattern, c.Replacement), c.Expected);
    }
}

TEST(CodecTest, StatusLetters)
{
    const std::vector<std::pair<TUserStatus, std::string>> letters = {
        {usNormal, "o"},       {usGrayed, "g"},  {usAway, "a"},  {usNotAvailable, "n"},
        {usDoNotDisturb, "d"}, {usPrivate, "p"}, {usSleep, "s"},
    };
    for (const auto& [status, letter] : letters) {
        EXPECT_EQ(StatusToLetter(status), letter);
        EXPECT_EQ(StatusFromLetters(letter), status);
    }
    EXPECT_EQ(StatusToLetter(static_cast<TUserStatus>(7)), "o");
    EXPECT_EQ(StatusToLetter(static_cast<TUserStatus>(255)), "o");
}

TEST(CodecTest, StatusFromLettersPrecedence)
{
    // Rank decides, not position: "dn" gives the status of its first letter, "nap" that of its
    // last. Text with no known letter, such as "xyz" or the capital "G", means usNormal.
    const std::vector<std::pair<std::string, TUserStatus>> cases = {
        {"ga", usAway}, {"ag", usAway},    {"ps", usSleep},        {"sp", usSleep},    {"G", usNormal},
        {"", usNormal}, {"xyz", usNormal}, {"dn", usDoNotDisturb}, {"nap", usPrivate},
    };
    for (const auto& [letters, expected] : cases) {
        SCOPED_TRACE(letters);
        EXPECT_EQ(StatusFromLetters(letters), expected);
    }
}

TEST(CodecTest, StripControlBytesRemovesOnlyFrameBytes)
{
    // Bytes 28 and 32 border the removed range 29 to 31 and must survive, as must 0xff, which is
    // negative where char is signed. The zero byte is appended as a char because a literal
    // converted to a string would end at it.
    const std::string text = std::string("a") + '\0' + "b" + Gs + "c" + Rs + "d" + Us + "e\x1c\x20\xff";
    EXPECT_EQ(StripControlBytes(text), "abcde\x1c\x20\xff");
}
} // namespace
