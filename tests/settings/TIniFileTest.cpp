/*
 * Checks how TIniFile reads, edits and saves ini files in the Cp1251 encoding. Reading and editing
 * are tested in memory, through FromData and ToData, while the saving tests work in temporary
 * folders. The failure tests share ExpectRefusedSave: each supplies a different way to make the
 * write fail, and the helper checks that an error is thrown and the old file survives. Those tests
 * change process limits, mounts or permissions, and must put them back before the temporary folder
 * is removed.
 */
#include "TIniFile.h"

#include "Cp1251Text.h"
#include "Printers.h"
#include "TSettingsError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

QByteArray Cp1251(const QString& text)
{
    const std::string bytes = ToCp1251(text);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

void WriteFile(const QString& name, const QByteArray& bytes)
{
    // The file is closed, and its buffer flushed, when this local goes out of scope.
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray ReadFile(const QString& name)
{
    QFile file(name);
    // A file that cannot be opened gives the same empty result as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Comments, a key before any section, odd spacing, repeats, quotes, mixed line ends, Cyrillic.
const QString kHandWritten = QStringLiteral("orphan=nowhere\r\n"
                                            "; a comment = not a key\r\n"
                                            "[Chat]\r\n"
                                            "  NickName  =   Вася Пупкин  \r\n"
                                            "nickname=second\r\n"
                                            "Quoted=\"  kept inside  \"\r\n"
                                            "Single='x'\r\n"
                                            "Lonely=\"\n"
                                            "Equals=a=b\r"
                                            "Bare\r\n"
                                            "Tabbed=\tvalue\t\r\n"
                                            "Unknown=whatever\r\n"
                                            "\r\n"
                                            "[ Main ]\r\n"
                                            "Left=10\r\n"
                                            "[chat]\r\n"
                                            "Late=never seen\r\n"
                                            "[Пустой]\r\n");

TEST(TIniFileTest, ReadsByProfileRules)
{
    // Names match without regard to case and the first match wins, for keys and for sections. So
    // NickName gives the first of its two values, and Late is not found, because it stands in the
    // second [chat].
    const TIniFile ini = TIniFile::FromData(Cp1251(kHandWritten));
    struct Case
    {
        const char* Section;
        const char* Key;
        QString Expected;
        bool Exists;
    };
    const Case cases[] = {
        {"Chat", "NickName", QStringLiteral("Вася Пупкин"), true},
        {"CHAT", "nickNAME", QStringLiteral("Вася Пупкин"), true},
        {"Chat", "Quoted", QStringLiteral("  kept inside  "), true},
        {"Chat", "Single", QStringLiteral("x"), true},
        {"Chat", "Lonely", QStringLiteral("\""), true},
        {"Chat", "Equals", QStringLiteral("a=b"), true},
        {"Chat", "Bare", QString(), true},
        {"Chat", "Tabbed", QStringLiteral("value"), true},
        {"Main", "Left", QStringLiteral("10"), true},
        {"Chat", "Late", QStringLiteral("default"), false},
        {"Chat", "orphan", QStringLiteral("default"), false},
        {"Chat", "; a comment", QStringLiteral("default"), false},
        {"Nowhere", "Left", QStringLiteral("default"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Section) + "|" + c.Key);
        // The default tells a missing key from an empty one: Bare exists and reads as empty, while
        // Late gives "default".
        EXPECT_EQ(ini.ReadString(c.Section, c.Key, QStringLiteral("default")), c.Expected);
        EXPECT_EQ(ini.ValueExists(c.Section, c.Key), c.Exists);
    }
    // Repeated keys are listed as often as they occur, in file order and in the file's own
    // spelling. Late is absent here too, as only the first matching section is listed.
    EXPECT_EQ(ini.ReadSection("chat"), QStringList({"NickName", "nickname", "Quoted", "Single", "Lonely",
                                                    "Equals", "Bare", "Tabbed", "Unknown"}));
    // Blanks inside the brackets are trimmed, so "[ Main ]" is listed as Main, but a repeated
    // section is not merged.
    EXPECT_EQ(ini.Sections(), QStringList({"Chat", "Main", "chat", QStringLiteral("Пустой")}));
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("пустой")));
    EXPECT_TRUE(ini.ReadSection(QStringLiteral("Пустой")).isEmpty());
}

TEST(TIniFileTest, ValueStopsAt2047Characters)
{
    const QString exact(TIniFile::kMaxValueLength, u'x');
    // The second value is two characters over the limit and must lose just its "yz".
    const TIniFile ini = TIniFile::FromData(Cp1251("[s]\nexact=" + exact + "\nlong=" + exact + "yz\n"));
    EXPECT_EQ(ini.ReadString("s", "exact"), exact);
    EXPECT_EQ(ini.ReadString("s", "long"), exact);
}

TEST(TIniFileTest, WritingKeepsEveryOtherLine)
{
    TIniFile ini = TIniFile::FromData(Cp1251(QStringLiteral("; head\r\n"
                                                            "[Chat]\r\n"
                                                            "; about the nick\r\n"
                                                            "NICKNAME = old\r\n"
                                                            "Unknown=kept\r\n"
                                                            "\r\n"
                                                            "[Main]\n"
                                                            "Left=1\n")));
    // The existing line is found despite its case and keeps its spelling NICKNAME, but the blanks
    // around the equals sign go.
    ini.WriteString("chat", "NickName", QStringLiteral("Новый"));
    // A new key goes after the section's last line that is not blank, so the empty line before
    // [Main] stays where it was.
    ini.WriteString("Chat", "Avatar", "smile");
    ini.WriteString("Skins", "Skin", "default.qsk");
    ini.WriteString("Main", "Top", " 2 ");
    // Line ends come out as CR LF even where the input had a bare LF, and a new section is set off
    // by an empty line.
    EXPECT_EQ(ini.ToData(), Cp1251(QStringLiteral("; head\r\n"
                                                  "[Chat]\r\n"
                                                  "; about the nick\r\n"
                                                  "NICKNAME=Новый\r\n"
                                                  "Unknown=kept\r\n"
                                                  "Avatar=smile\r\n"
                                                  "\r\n"
                                                  "[Main]\r\n"
                                                  "Left=1\r\n"
                                                  "Top= 2 \r\n"
                                                  "\r\n"
                                                  "[Skins]\r\n"
                                                  "Skin=default.qsk\r\n")));
    // The blanks were written to the file as given; it is reading that trims them.
    EXPECT_EQ(ini.ReadString("Main", "Top"), "2");
}

TEST(TIniFileTest, EraseSectionRemovesEveryCopyWithItsLines)
{
    TIniFile ini = TIniFile::FromData("[ServerList]\nA=\n;old\n[Main]\nLeft=1\n[serverlist]\nB=\n");
    // The comment ";old" goes as well, since it stands between the section's header and the next
    // one.
    ini.EraseSection("ServerList");
    EXPECT_EQ(ini.ToData(), "[Main]\r\nLeft=1\r\n");
    ini.WriteString("ServerList", "C", "");
    EXPECT_EQ(ini.ReadSection("ServerList"), QStringList({"C"}));
}

TEST(TIniFileTest, LineBreaksInWrittenTextBecomeBlanks)
{
    TIniFile ini = TIniFile::FromData("[Chat]\nNickName=x\n");
    // Left as they were, these breaks would start a real [Main] section on rereading. CR and LF
    // each become one blank, so "\r\n" leaves two.
    ini.WriteString("Chat", "NickName", "evil\r\n[Main]\nLeft=999");
    ini.WriteString("Server\nList", "a\rb", "v");
    const TIniFile reread = TIniFile::FromData(ini.ToData());
    EXPECT_EQ(reread.ReadString("Chat", "NickName"), "evil  [Main] Left=999");
    EXPECT_FALSE(reread.SectionExists("Main"));
    EXPECT_EQ(reread.ReadString("Server List", "a b"), "v");
    // Rereading the output shows that the section name and the key were treated like the value.
    EXPECT_EQ(reread.Sections(), QStringList({"Chat", "Server List"}));
}

TEST(TIniFileTest, SavesAndReloadsCp1251File)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("Quillo2000.ini");
    // A file that does not exist yet reads as an empty ini instead of raising an error.
    EXPECT_FALSE(TIniFile(name).SectionExists("Chat"));
    TIniFile ini(name);
    ini.WriteString("Chat", "NickName", QStringLiteral("Ёжик"));
    ini.UpdateFile();
    // Each of the four letters takes one byte, for example 0xA8 for Ё; UTF-8 would take two.
    EXPECT_EQ(ReadFile(name), QByteArray("[Chat]\r\nNickName=\xA8\xE6\xE8\xEA\r\n"));
    EXPECT_EQ(TIniFile(name).ReadString("Chat", "NickName"), QStringLiteral("Ёжик"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"Quillo2000.ini"}));
}

// A refused or short write must throw and leave the old file whole, with no temporary left behind.
void ExpectRefusedSave(const QString& folder, const std::function<void()>& refuse)
{
    const QString name = folder + "/Quillo2000.ini";
    const QByteArray old = "[Chat]\r\nNickName=old\r\n";
    WriteFile(name, old);
    // Called only after the old file is written, because the obstacle could otherwise stop that
    // write as well.
    refuse();
    TIniFile ini(name);
    // At one byte a letter this makes some 200,000 bytes, more than both the 4096-byte limit and
    // the 64 KiB file system used below.
    ini.WriteString("Chat", "NickName", QString(200000, u'n'));
    try {
        ini.UpdateFile();
        ADD_FAILURE() << "no error";
    } catch (const TSettingsError& error) {
        EXPECT_EQ(error.Message(), "Unable to write to " + name);
    }
    EXPECT_EQ(ReadFile(name), old);
    // The listing must show the ini alone, so a leftover temporary file would fail here.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"Quillo2000.ini"}));
}

TEST(TIniFileTest, ShortWriteUnderFileSizeLimitKeepsOldFile)
{
    QTemporaryDir dir;
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when a write passes the limit; ignored, it lets the
    // write fail with an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, since a process without privileges could not raise the hard
    // one again.
    small.rlim_cur = 4096;
    ExpectRefusedSave(dir.path(), [&] { ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0); });
    // Reached even if an assertion in the helper failed, as that returns from the helper only.
    // Left in place, the limit would cut short later writes of the whole test process.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
}

TEST(TIniFileTest, FullFileSystemKeepsOldFile)
{
    QTemporaryDir dir;
    const QByteArray point = QFile::encodeName(dir.path());
    // The small file system is mounted over the temporary folder itself, so the helper's files
    // land on it.
    if (geteuid() != 0 || mount("tmpfs", point.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    // Nothing needs to be set up here: the new text simply does not fit into 64 KiB.
    ExpectRefusedSave(dir.path(), [] {});
    // Unmounted before dir goes out of scope, because a folder in use as a mount point cannot be
    // removed.
    umount2(point.constData(), MNT_DETACH);
}

TEST(TIniFileTest, RefusedFoldersRaise)
{
    QTemporaryDir dir;
    TIniFile missing(dir.filePath("absent/Quillo2000.ini"));
    EXPECT_THROW(missing.UpdateFile(), TSettingsError);
    // An ini made from data was given no file name, so saving it has to raise an error too.
    EXPECT_THROW(TIniFile::FromData("[a]\nb=c\n").UpdateFile(), TSettingsError);
}

TEST(TIniFileTest, ReadOnlyFolderKeepsOldFile)
{
    QTemporaryDir dir;
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    ExpectRefusedSave(dir.path(), [&] {
        // Without write permission no new file can be created in the folder, though the old ini
        // inside can still be read.
        ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    });
    // Write permission has to come back before dir is destroyed, or the files in it could not be
    // deleted.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace
