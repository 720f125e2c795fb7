/*
 * Pins down how skin settings turn into values, first for single integers and then for a whole ini
 * text. The integer table feeds ParseSkinInteger directly; the later tests share kIni and ask a
 * TSkinIni for lists, defaults and file names. The strict readers throw TSkinError on bad input,
 * while the readers with a default return it instead.
 */
#include "TSkinIni.h"

#include "Printers.h"
#include "SkinInteger.h"
#include "TSkinError.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct TIntegerCase
{
    const char* Text;
    std::optional<int> Value;
};

// Hexadecimal covers the full 32 bits and wraps into the sign, so $FFFFFFFF is -1, while decimal
// must fit an int: 2147483648 is refused. Blanks may lead but not trail. The lowest int is written
// as -2147483647 - 1 because the literal 2147483648 does not fit an int.
const TIntegerCase kIntegerCases[] = {
    {"0", 0},
    {"42", 42},
    {"-42", -42},
    {"+7", 7},
    {"  12", 12},
    {"\t12", 12},
    {"$FF", 255},
    {"0x0000FF", 255},
    {"0XfF", 255},
    {"-$10", -16},
    {"$FFFFFFFF", -1},
    {"2147483647", 2147483647},
    {"-2147483648", -2147483647 - 1},
    {"2147483648", std::nullopt},
    {"$100000000", std::nullopt},
    {"", std::nullopt},
    {"   ", std::nullopt},
    {"12 ", std::nullopt},
    {"1 2", std::nullopt},
    {"abc", std::nullopt},
    {"$", std::nullopt},
    {"0x", std::nullopt},
    {"-", std::nullopt},
    {"$G", std::nullopt},
    {"0x-1", std::nullopt},
    {"1.5", std::nullopt},
};

TEST(SkinIniTest, IntegerSyntax)
{
    for (const TIntegerCase& c : kIntegerCases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(ParseSkinInteger(QString::fromLatin1(c.Text)), c.Value);
    }
    // With false as second argument the leading blank that the table accepts is refused.
    EXPECT_EQ(ParseSkinInteger(u" 5", false), std::nullopt);
}

const QByteArray kIni = "[main]\n"
                        "FormRect=422,588\n"
                        "Message=1,384,432,33,12\n"
                        "Short=1,384,432,33\n"
                        "Extra=1,2,3,garbage\n"
                        "Spaced=1, 2\n"
                        "SpacedBefore=1 ,2\n"
                        "Quoted=\" 5\"\n"
                        "SplitterWidth=abc\n"
                        "[OPTIONS]\n"
                        "Color=0x0000FF\n"
                        "SelectedColor=$00FF00\n"
                        "BackgroundColor=12 \"\n"
                        "[Fonts]\n"
                        "a=one.ttf\n"
                        "b=two.ttf=ignored\n"
                        "c=\n";

TEST(SkinIniTest, IntegerListsReadByPosition)
{
    const TSkinIni ini(kIni);
    EXPECT_EQ(ini.IntegerList("main", "FormRect", 2), QList<int>({422, 588}));
    EXPECT_EQ(ini.IntegerList("MAIN", "message", 5), QList<int>({1, 384, 432, 33, 12}));
    // Fields past the requested count are not parsed: three values succeed here, yet asking for
    // five below reaches "garbage" and throws.
    EXPECT_EQ(ini.IntegerList("main", "Extra", 3), QList<int>({1, 2, 3}));
    EXPECT_EQ(ini.IntegerList("main", "Spaced", 2), QList<int>({1, 2}));
    EXPECT_EQ(ini.IntegerList("main", "Quoted", 1), QList<int>({5}));
    for (const char* key : {"Short", "Extra", "SpacedBefore", "Absent"}) {
        SCOPED_TRACE(key);
        EXPECT_THROW(ini.IntegerList("main", key, 5), TSkinError);
    }
}

TEST(SkinIniTest, ErrorsNameSectionKeyAndValue)
{
    const TSkinIni ini(kIni);
    try {
        ini.IntegerList("main", "Short", 5);
        FAIL();
    } catch (const TSkinError& error) {
        EXPECT_TRUE(error.Message().contains("[main] Short = \"1,384,432,33\""))
            << qPrintable(error.Message());
    }
}

TEST(SkinIniTest, DefaultsForMalformedValues)
{
    const TSkinIni ini(kIni);
    // A value that is present but not a number gives the same default as an absent key.
    EXPECT_EQ(ini.IntegerOr("main", "SplitterWidth", 8), 8);
    EXPECT_EQ(ini.IntegerOr("main", "Absent", 8), 8);
    EXPECT_EQ(ini.ColorOr("options", "Color", 0xFFFFFF), 0x0000FF);
    EXPECT_EQ(ini.ColorOr("options", "SelectedColor", 0), 0x00FF00);
    EXPECT_EQ(ini.ColorOr("options", "BackgroundColor", 0), 0);
}

TEST(SkinIniTest, FileNamesAndFonts)
{
    const TSkinIni ini(kIni);
    EXPECT_THROW(ini.FileName("main", "Wall"), TSkinError);
    // Files come in the order of their lines, and a second equals sign ends the name:
    // "two.ttf=ignored" gives two.ttf.
    EXPECT_EQ(ini.FontFiles(), QStringList({"one.ttf", "two.ttf", ""}));
}

} // namespace
