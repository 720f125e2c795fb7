/*
 * Checks the settings object against INI files in CP1251: loading, saving, the server list,
 * trusted certificates, fonts packed into strings, and the settings file shipped with the program.
 * The fixture gives each test a temporary folder and one file name; Write fills that file, Read
 * returns its decoded text, and a second TOptions on the same name shows what a save left on disk.
 * The font tests work on strings alone and run one case table twice, for a TFontSpec and for a
 * QTextCharFormat.
 */
#include "TOptions.h"

#include "Cp1251Text.h"
#include "Printers.h"
#include "TIniFile.h"
#include "TSettingsError.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class TOptionsTest : public testing::Test
{
protected:
    // Returns the path so that a test can write the file and build its TOptions in one expression.
    // A fatal ASSERT needs a function returning void, hence EXPECT here.
    QString Write(const QString& text)
    {
        const std::string bytes = ToCp1251(text);
        QFile file(FileName);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return FileName;
    }
    QString Read() const
    {
        // Opened without QIODevice::Text, so the \r\n line ends reach the checks that spell them
        // out.
        QFile file(FileName);
        return file.open(QIODevice::ReadOnly) ? FromCp1251(file.readAll().toStdString()) : QString();
    }

    QTemporaryDir Dir;
    // Built from Dir, which must stay declared above it. The file does not exist until Write or
    // Save makes it, and the tests of a missing file rely on that.
    QString FileName = Dir.filePath("Quillo2000.ini");
};

// Holds what a hand-edited file may contain: names in another letter case, blanks and a tab around
// values, quotes, comments, a key and a section the program does not know, and a server line with
// a value. The tests of loading and of saving share it, so a changed line has to be followed
// through both.
const QString kSettings = QStringLiteral("; shipped by hand\r\n"
                                         "[main]\r\n"
                                         "left = 12\r\n"
                                         "Top=\t34\r\n"
                                         "[Chat]\r\n"
                                         "NickName=  \"  Вася  \"  \r\n"
                                         "Unknown=kept\r\n"
                                         "[Messages]\r\n"
                                         "Macro1=привет всем\r\n"
                                         "Macro10=  last  \r\n"
                                         "; the servers\r\n"
                                         "[ServerList]\r\n"
                                         "10.0.0.1=\r\n"
                                         "192.168.0.7=stray\r\n"
                                         "[Other]\r\n"
                                         "Keep=me\r\n");

TEST_F(TOptionsTest, LoadsByProfileRules)
{
    TOptions options(Write(kSettings));
    options.Load();
    struct Case
    {
        const char* Key;
        QString Expected;
    };
    // Names in the file match in any case, so left under [main] is read as Main|Left, but the key
    // given to GetValue must be exact. Quotes keep the blanks inside NickName, while the unquoted
    // Macro10 is trimmed to last. Unknown has a value in the file and still reads empty, because
    // it is not a key of the program.
    const Case cases[] = {
        {"Main|Left", "12"},
        {"Main|Top", "34"},
        {"Chat|NickName", QStringLiteral("  Вася  ")},
        {"Messages|Macro1", QStringLiteral("привет всем")},
        {"Messages|Macro10", "last"},
        {"Chat|Avatar", ""},
        {"Skins|Skin", ""},
        {"Chat|nickname", ""},
        {"Chat|Unknown", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Key);
        EXPECT_EQ(options.GetValue(c.Key), c.Expected);
    }
    // A server is the name before the equals sign; the value stray is not part of the list.
    EXPECT_EQ(options.Servers(), QStringList({"10.0.0.1", "192.168.0.7"}));
}

TEST_F(TOptionsTest, KeysAreExact)
{
    // These positions pin the order of the fixed table: a key inserted above Skins|Skin shifts the
    // numbers from there on. A name that is not in the table, such as a bare section, gives -1.
    EXPECT_EQ(TOptions::IndexOfKey("Main|Left"), 1);
    EXPECT_EQ(TOptions::IndexOfKey("Messages|Macro10"), 33);
    EXPECT_EQ(TOptions::IndexOfKey("Skins|Skin"), 34);
    EXPECT_EQ(TOptions::IndexOfKey("Chat|nickname"), -1);
    EXPECT_EQ(TOptions::IndexOfKey("Chat"), -1);
    TOptions options(FileName);
    options.Load();
    // Setting a key under an inexact name raises no error and stores nothing that can be read
    // back.
    options.SetValue("Chat|nickname", "x");
    options.SetValue("Chat|NickName", "y");
    EXPECT_EQ(options.GetValue("Chat|nickname"), "");
    EXPECT_EQ(options.GetValue("Chat|NickName"), "y");
}

TEST_F(TOptionsTest, MissingFileReadsEmpty)
{
    // Nothing was written before, so Load meets a missing file and has to accept it without an
    // exception.
    TOptions options(FileName);
    options.Load();
    // A string_view need not end in a zero byte, so its length is passed along with the pointer.
    for (std::string_view key : kSettingsKeys)
        EXPECT_EQ(options.GetValue(QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()))), "");
    EXPECT_TRUE(options.Servers().isEmpty());
}

TEST_F(TOptionsTest, SaveKeepsForeignLinesAndRewritesServerList)
{
    TOptions options(Write(kSettings));
    options.Load();
    // The outer blanks do not survive the save: the reload below reads the bare name, although a
    // value quoted by hand keeps its blanks on loading.
    options.SetValue("Chat|NickName", QStringLiteral("  Петя  "));
    options.SetValue("Chat|Avatar", "smile");
    options.Save();

    const QString saved = Read();
    for (const char* kept : {"; shipped by hand", "Unknown=kept", "[Other]\r\nKeep=me", "; the servers"})
        EXPECT_TRUE(saved.contains(QString::fromUtf8(kept))) << kept;
    // The server section is written anew from the list, each name with an empty value, so the old
    // value goes while the comment above the section stays.
    EXPECT_FALSE(saved.contains("stray"));
    const TIniFile ini(FileName);
    EXPECT_EQ(ini.ReadSection("ServerList"), QStringList({"10.0.0.1", "192.168.0.7"}));
    // The default tells the two cases apart: an empty result means the key is there without a
    // value, missing would mean the key is gone.
    EXPECT_EQ(ini.ReadString("ServerList", "192.168.0.7", "missing"), "");

    TOptions reloaded(FileName);
    reloaded.Load();
    EXPECT_EQ(reloaded.GetValue("Chat|NickName"), QStringLiteral("Петя"));
    EXPECT_EQ(reloaded.GetValue("Chat|Avatar"), "smile");
    // Compared with the object that was saved, not with fixed texts, so the macros the file never
    // set are covered as well as Macro1 and Macro10.
    for (int i = 1; i <= 10; ++i) {
        const QString key = QStringLiteral("Messages|Macro%1").arg(i);
        EXPECT_EQ(reloaded.GetValue(key), options.GetValue(key)) << key.toStdString();
    }
    EXPECT_EQ(reloaded.Servers(), options.Servers());
}

TEST_F(TOptionsTest, RefusedSaveNamesTheFile)
{
    // Save does not create the folder absent, so the write must fail, while Load before it takes
    // the missing file quietly.
    const QString name = Dir.filePath("absent/Quillo2000.ini");
    TOptions options(name);
    options.Load();
    try {
        options.Save();
        ADD_FAILURE() << "no error";
    } catch (const TSettingsError& error) {
        EXPECT_EQ(error.Message(), "Unable to write to " + name);
    }
}

TEST(TFontStringTest, FontToString)
{
    struct Case
    {
        bool Bold, Italic, StrikeOut, Underline;
        const char* Expected;
    };
    // Colour is a decimal number with red in the lowest byte, so pure red is 255. The style
    // letters come in the fixed order b, i, s, u, and without any the string still ends in its
    // third bar.
    const Case cases[] = {
        {true, true, false, true, "Arial|255|12|biu"},
        {false, false, false, false, "Arial|255|12|"},
        {true, true, true, true, "Arial|255|12|bisu"},
        {false, false, true, false, "Arial|255|12|s"},
    };
    for (const Case& c : cases) {
        TFontSpec fontSpec{QFont("Arial", 12), QColor(255, 0, 0)};
        fontSpec.Font.setBold(c.Bold);
        fontSpec.Font.setItalic(c.Italic);
        fontSpec.Font.setStrikeOut(c.StrikeOut);
        fontSpec.Font.setUnderline(c.Underline);
        EXPECT_EQ(TOptions::FontToString(fontSpec), c.Expected);
    }
    // A face containing %2 would be damaged if the string were put together by chained arg()
    // calls, which would replace it with a later field. The colour is 1 + 2 * 256 + 3 * 65536 =
    // 197121.
    EXPECT_EQ(TOptions::FontToString({QFont("100%2 Face", 9), QColor(1, 2, 3)}), "100%2 Face|197121|9|");
}

// Fields apply in order; a bad number stops there with the earlier fields already in place.
struct TFontCase
{
    const char* Text;
    const char* Face;
    QColor Color;
    int Size;
    bool Bold, Italic, StrikeOut, Underline;
    // Null when the text is accepted, otherwise the exact message of the exception.
    const char* Error;
};

// Rows with an error show how far parsing got: 'Arial|255|12pt|' has set face and colour but keeps
// size 7 and all styles from StartFont, while 'Arial|red|14|b' has set the face alone. Style
// letters count in lower case only and others are skipped, so xyzBIU switches every style off. A
// \x1F ends its own field, not the whole text: 255\x1F9 reads as 255 and the b further on still
// applies. That literal is split because the 9 would otherwise join the hex escape.
const TFontCase kFontCases[] = {
    {"Times New Roman|255|14|ub", "Times New Roman", QColor(255, 0, 0), 14, true, false, false, true,
     nullptr},
    {"Courier|16711680|10|xyzBIU", "Courier", QColor(0, 0, 255), 10, false, false, false, false, nullptr},
    {"Courier|65280|10|s", "Courier", QColor(0, 255, 0), 10, false, false, true, false, nullptr},
    {"Arial|255\x1F"
     "9|12\x1F|b",
     "Arial", QColor(255, 0, 0), 12, true, false, false, false, nullptr},
    {"Arial|-0|8|isub", "Arial", QColor(0, 0, 0), 8, true, true, true, true, nullptr},
    {"Arial|red|14|b", "Arial", QColor(1, 1, 1), 7, true, true, true, true,
     "'red' is not a valid integer value"},
    {"Arial|255|12pt|", "Arial", QColor(255, 0, 0), 7, true, true, true, true,
     "'12pt' is not a valid integer value"},
    {"Arial|255| 12|", "Arial", QColor(255, 0, 0), 7, true, true, true, true,
     "' 12' is not a valid integer value"},
    {"Arial|4294967295|12|", "Arial", QColor(1, 1, 1), 7, true, true, true, true,
     "'4294967295' is not a valid integer value"},
    {"", "", QColor(1, 1, 1), 7, true, true, true, true, "'' is not a valid integer value"},
};

// Face, size and colour here differ from those in the table's texts, and all styles are on, so a
// field that parsing did not reach can be told from one it set.
TFontSpec StartFont()
{
    QFont font("Start Face", 7);
    font.setBold(true);
    font.setItalic(true);
    font.setStrikeOut(true);
    font.setUnderline(true);
    return {font, QColor(1, 1, 1)};
}

TEST(TFontStringTest, FontFromString)
{
    for (const TFontCase& c : kFontCases) {
        SCOPED_TRACE(c.Text);
        TFontSpec fontSpec = StartFont();
        if (c.Error) {
            try {
                TOptions::FontFromString(c.Text, fontSpec);
                ADD_FAILURE() << "no error";
            } catch (const TSettingsError& error) {
                EXPECT_EQ(error.Message(), c.Error);
            }
        } else {
            TOptions::FontFromString(c.Text, fontSpec);
        }
        // These checks follow a throw as well, since the fields before the bad one are expected to
        // stay changed.
        EXPECT_EQ(fontSpec.Font.family(), c.Face);
        EXPECT_EQ(fontSpec.Color, c.Color);
        EXPECT_EQ(fontSpec.Font.pointSize(), c.Size);
        EXPECT_EQ(fontSpec.Font.bold(), c.Bold);
        EXPECT_EQ(fontSpec.Font.italic(), c.Italic);
        EXPECT_EQ(fontSpec.Font.strikeOut(), c.StrikeOut);
        EXPECT_EQ(fontSpec.Font.underline(), c.Underline);
    }
}

TEST(TFontStringTest, TextAttributesFromString)
{
    for (const TFontCase& c : kFontCases) {
        SCOPED_TRACE(c.Text);
        const TFontSpec start = StartFont();
        QTextCharFormat format;
        // Starts the format from the same values as the TFontSpec test, so both can share one
        // table of results.
        format.setFont(start.Font);
        format.setForeground(start.Color);
        if (c.Error)
            EXPECT_THROW(TOptions::TextAttributesFromString(c.Text, format), TSettingsError);
        else
            TOptions::TextAttributesFromString(c.Text, format);
        // The format keeps families as a list; value(0) gives an empty string instead of failing
        // if the list is empty.
        EXPECT_EQ(format.fontFamilies().toStringList().value(0), c.Face);
        EXPECT_EQ(format.foreground().color(), c.Color);
        EXPECT_EQ(format.fontPointSize(), c.Size);
        // A character format stores a weight and has no bold flag of its own, so bold is read as
        // that one weight.
        EXPECT_EQ(format.fontWeight() == QFont::Bold, c.Bold);
        EXPECT_EQ(format.fontItalic(), c.Italic);
        EXPECT_EQ(format.fontStrikeOut(), c.StrikeOut);
        EXPECT_EQ(format.fontUnderline(), c.Underline);
    }
}

TEST(TFontStringTest, RoundTripKeepsCyrillicFaceAndStopsAtUnitSeparator)
{
    TFontSpec fontSpec;
    // The separator ends the style field after bu, so neither junk nor the extra field x leaves a
    // trace. The colour is 128 in each byte: 128 + 32768 + 8388608 = 8421504.
    TOptions::FontFromString(QStringLiteral("Шрифт|8421504|11|bu\x1Fjunk|x"), fontSpec);
    EXPECT_EQ(TOptions::FontToString(fontSpec), QStringLiteral("Шрифт|8421504|11|bu"));
}

TEST(ShippedSettingsTest, EveryKeyHasAUsableValue)
{
    // The macro is a string literal set by the build and joined to the file name at compile time.
    // This is the program's real settings file, so the test must not save.
    TOptions options(QStringLiteral(QUILLO_PROGRAM_DIR "/Quillo2000.ini"));
    options.Load();
    for (std::string_view name : kSettingsKeys) {
        const QString key = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
        SCOPED_TRACE(name);
        const QString value = options.GetValue(key);
        // Ends the whole test at the first empty value, because the checks below need a text to
        // parse.
        ASSERT_FALSE(value.isEmpty());
        if (key.startsWith("Font|")) {
            TFontSpec fontSpec;
            EXPECT_NO_THROW(TOptions::FontFromString(value, fontSpec));
            // Three bars mean that all four fields are present, even if the style field is empty.
            EXPECT_EQ(value.count(u'|'), 3);
        }
        if (key.startsWith("Events|")) {
            const QStringList fields = value.split(u'|');
            ASSERT_EQ(fields.size(), 5);
            for (const QString& field : fields) {
                bool number = false;
                // Takes the part before the first asterisk, or the whole field if there is none;
                // just that part has to be a number.
                field.section(u'*', 0, 0).toInt(&number);
                EXPECT_TRUE(number) << field.toStdString();
            }
        }
        if (key.startsWith("Main|")) {
            bool number = false;
            value.toInt(&number);
            EXPECT_TRUE(number);
        }
    }
    EXPECT_EQ(options.GetValue("Chat|AddressServer"), "127.0.0.1");
    EXPECT_EQ(options.Servers(), QStringList({"127.0.0.1"}));
}

// A key added beside the fixed table reads its default while the file lacks it, keeps an empty
// value as given, and is written only after a change, so an untouched file gains nothing.
TEST_F(TOptionsTest, ExtraKeysDefaultAndAreWrittenOnlyWhenChanged)
{
    TOptions untouched(Write(kSettings));
    untouched.Load();
    EXPECT_EQ(untouched.GetValue("Chat|HotKey"), "Ctrl+C");
    EXPECT_EQ(untouched.GetValue("Events|Desktop"), "1");
    // Setting the value a key already has is not a change, so the save below must not write
    // Desktop.
    untouched.SetValue("Events|Desktop", "1");
    untouched.Save();
    EXPECT_FALSE(Read().contains("HotKey"));
    EXPECT_FALSE(Read().contains("Desktop"));

    // An empty value has to reach the file as a line of its own, or the reload would fall back to
    // Ctrl+C.
    untouched.SetValue("Chat|HotKey", "");
    untouched.SetValue("Events|Desktop", "0");
    untouched.Save();
    TOptions reloaded(FileName);
    reloaded.Load();
    EXPECT_EQ(reloaded.GetValue("Chat|HotKey"), "");
    EXPECT_EQ(reloaded.GetValue("Events|Desktop"), "0");
    // Extra keys stand outside the fixed table and so have no position in it.
    EXPECT_EQ(TOptions::IndexOfKey("Chat|HotKey"), -1);

    TOptions fresh(Dir.filePath("none.ini"));
    // Defaults are there from construction on, before any Load.
    EXPECT_EQ(fresh.GetValue("Chat|HotKey"), "Ctrl+C");
}

// A TLS entry is kept as written; a trusted fingerprint is written only once there is one, and
// found again whatever case the host was typed in.
TEST_F(TOptionsTest, TlsEntriesAndTrustedCertificatesSurviveASave)
{
    TOptions options(Write(kSettings));
    options.Load();
    // Servers() gives access to the list itself, so appending here changes what Save writes.
    options.Servers() << "tls://Chat.Example.org:7000";
    options.SetValue("Chat|AddressServer", "tls://[::1]");
    options.Save();
    EXPECT_FALSE(Read().contains("Certificates"));

    options.TrustCertificate("chat.example.org:7000", "AB:CD");
    options.Save();
    TOptions reloaded(FileName);
    reloaded.Load();
    EXPECT_EQ(reloaded.Servers().last(), "tls://Chat.Example.org:7000");
    EXPECT_EQ(reloaded.GetValue("Chat|AddressServer"), "tls://[::1]");
    EXPECT_EQ(reloaded.TrustedCertificate("Chat.Example.org:7000"), "AB:CD");
    EXPECT_EQ(reloaded.TrustedCertificate("chat.example.org:7001"), "");
    EXPECT_TRUE(Read().contains("[Certificates]\r\nchat.example.org:7000=AB:CD"));
}

} // namespace
