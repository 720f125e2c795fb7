/*
 * Packs small zip archives in memory or on disk and reads them back through TSkinArchive. The
 * first tests fix how entries are named, looked up, skipped, replaced and selected; the later ones
 * require TSkinError for damaged, oversized or absent packages. Find gives a pointer that is null
 * when nothing matches, so it is dereferenced only for entries the test put in.
 */
#include "TSkinArchive.h"

#include "Printers.h"
#include "RawZip.h"
#include "TSkinError.h"
#include "ZipWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

TEST(SkinArchiveTest, EntriesAreKnownByBareNameRegardlessOfCase)
{
    const TSkinArchive archive = TSkinArchive::FromData(RawZip({
        {"Skin.INI", "a"},
        {"pictures/Main.bmp", "b"},
        {"..\\..\\evil.bmp", "c"},
        {"/etc/passwd", "d"},
    }));
    EXPECT_EQ(*archive.Find("skin.ini"), "a");
    EXPECT_EQ(*archive.Find("MAIN.BMP"), "b");
    EXPECT_EQ(*archive.Find("evil.bmp"), "c");
    EXPECT_EQ(*archive.Find("passwd"), "d");
    // Names are listed in archive order and keep their own case, though Find ignores case.
    EXPECT_EQ(archive.EntryNames(), QStringList({"Skin.INI", "Main.bmp", "evil.bmp", "passwd"}));
}

TEST(SkinArchiveTest, ValuesWithAFolderPartNameNoEntry)
{
    // Both bare names exist, so a lookup that cut the folder off its argument, as is done for
    // entries, would wrongly find them.
    const TSkinArchive archive = TSkinArchive::FromData(RawZip({{"passwd", "d"}, {"x", "e"}}));
    for (const char* name : {"../passwd", "/etc/passwd", "C:\\x", "C:x", "sub/x", "..", ".", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(archive.Find(QString::fromLatin1(name)), nullptr);
    }
}

TEST(SkinArchiveTest, UnsafeEntriesAreSkipped)
{
    const TSkinArchive archive = TSkinArchive::FromData(RawZip({
        {"folder/", ""},
        {"..", "x"},
        {"a/.", "x"},
        {"bell\x07.bmp", "x"},
        {"main:bmp", "x"}, // a name that no value of skin.ini can reach
        {"C:main.bmp", "x"},
        {"link.bmp", "/etc/passwd", 0, kUnix, kUnixSymlink},
        {"plain.bmp", "ok", 0, kUnix, 0100644u << 16},
    }));
    EXPECT_EQ(archive.EntryNames(), QStringList({"plain.bmp"}));
    // The folder entry counts as skipped too, as does "a/.", whose bare name is just a dot. Only
    // one of the eight remains.
    EXPECT_EQ(archive.SkippedEntries(), 7);
    EXPECT_EQ(archive.Find("link.bmp"), nullptr);
}

TEST(SkinArchiveTest, LaterDuplicateWins)
{
    // The two entries differ in folder and case but come down to one name, so the second takes the
    // place of the first.
    const TSkinArchive archive =
        TSkinArchive::FromData(RawZip({{"a/skin.ini", "first"}, {"b/SKIN.INI", "second"}}));
    EXPECT_EQ(*archive.Find("skin.ini"), "second");
}

TEST(SkinArchiveTest, NamesDecodedByTheirFlag)
{
    // "Привет.bmp" as a Windows archiver writes it (code page 866), and flagged as UTF-8.
    const QByteArray cp866 = "\x8f\xe0\xa8\xa2\xa5\xe2.bmp";
    const QByteArray utf8 = QStringLiteral("Ёлка.bmp").toUtf8();
    const TSkinArchive archive = TSkinArchive::FromData(RawZip({{cp866, "a"}, {utf8, "b", kUtf8Flag}}));
    EXPECT_EQ(archive.EntryNames(), QStringList({QStringLiteral("Привет.bmp"), QStringLiteral("Ёлка.bmp")}));
    EXPECT_EQ(*archive.Find(QStringLiteral("ПРИВЕТ.BMP")), "a");
    EXPECT_EQ(*archive.Find(QStringLiteral("ёлка.bmp")), "b");
}

TEST(SkinArchiveTest, ReadsOnlyTheSelection)
{
    const TSkinArchive archive = TSkinArchive::FromData(
        RawZip({{"skin.ini", "a"}, {"main.bmp", "b"}, {"Small.BMP", "c"}}), {"skin.ini", "small.bmp"});
    EXPECT_EQ(archive.EntryNames(), QStringList({"skin.ini", "Small.BMP"}));
    // One byte from each of the two entries read; main.bmp was not selected and adds nothing.
    EXPECT_EQ(archive.TotalBytes(), 2);
}

TEST(SkinArchiveTest, ReportsProgressUpToAHundred)
{
    QList<int> seen;
    TSkinArchive::FromData(RawZip({{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}), {},
                           [&](int percent) { seen.append(percent); });
    EXPECT_EQ(seen, QList<int>({25, 50, 75, 100}));
}

TEST(SkinArchiveTest, HostileArchivesFailCleanly)
{
    QList<TRawEntry> many;
    // The loop includes kMaxEntries itself, which makes exactly one entry too many.
    for (int i = 0; i <= TSkinArchive::kMaxEntries; ++i)
        many.append({QByteArray::number(i), "x"});
    const QByteArray good = RawZip({{"skin.ini", QByteArray(4000, 'x')}});
    struct TCase
    {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        {"more than 1000 entries", RawZip(many)},
        {"truncated", good.left(good.size() / 2)},
        {"truncated central directory", good.left(good.size() - 10)},
        {"not a zip", "MZ\x90\x00 this is no archive at all"},
        {"empty", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_THROW(TSkinArchive::FromData(c.Bytes), TSkinError);
    }
}

// A deflated bomb, as a file; with lie set, its headers claim 100 bytes for each entry.
QString Bomb(const QTemporaryDir& dir, bool lie)
{
    // Each entry unpacks to 40 MiB, while a run of zeros deflates to a small fraction of that, so
    // the file itself stays small.
    const QByteArray zeros(40 * 1024 * 1024, '\0');
    const QString path = dir.filePath(lie ? "liar.qsk" : "bomb.qsk");
    QString error;
    EXPECT_TRUE(WriteZip(path, {{"a.bmp", zeros}, {"b.bmp", zeros}}, &error)) << qPrintable(error);
    if (lie) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // Uncompressed size: offset 22 of each local header, 24 of each central header.
        for (qsizetype at = 0; (at = bytes.indexOf("PK\x03\x04", at)) >= 0; at += 4)
            qToLittleEndian<quint32>(100, bytes.data() + at + 22);
        for (qsizetype at = 0; (at = bytes.indexOf("PK\x01\x02", at)) >= 0; at += 4)
            qToLittleEndian<quint32>(100, bytes.data() + at + 24);
        // Reading left the position at the end. Only bytes within the headers changed, so writing
        // from the start covers the old content exactly.
        file.seek(0);
        file.write(bytes);
    }
    return path;
}

TEST(SkinArchiveTest, BombsStopAtTheLimitOfBytesActuallyRead)
{
    QTemporaryDir dir;
    for (bool lie : {false, true}) {
        SCOPED_TRACE(lie);
        // The lying package claims 200 bytes in all but unpacks to 83,886,080, so adding up the
        // sizes in its headers would not reveal it.
        EXPECT_THROW(TSkinArchive::Open(Bomb(dir, lie)), TSkinError);
    }
}

TEST(SkinArchiveTest, MissingPackageFails)
{
    QTemporaryDir dir;
    EXPECT_THROW(TSkinArchive::Open(dir.filePath("absent.qsk")), TSkinError);
}

} // namespace
