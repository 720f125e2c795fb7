// Hostile skin packages applied the way the main window applies them: each either applies or fails with
// TSkinError, the default skin applies after it, and nothing is written outside the fonts folder, where
// nothing that was there changes.
#include "Printers.h"
#include "RawZip.h"
#include "SkinPackages.h"
#include "TSkinError.h"
#include "TTestSkinWindow.h"
#include "ZipWriter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {
// What LoadSkin must do with a package: throw TSkinError or return. An exception of another type
// is not caught in the loop and so fails the test.
enum class TOutcome
{
    Fails,
    Applies,
};

// A file that cannot be opened and an empty file both give an empty array, so callers cannot tell
// them apart.
QByteArray ReadFile(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE needs a function that returns void, and on failure it leaves only this helper; the
// caller runs on.
void WriteFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Every file and link under root, by relative path, with a hash of what it holds or points to.
QMap<QString, QByteArray> Snapshot(const QString& root)
{
    QMap<QString, QByteArray> files;
    // Hidden and System bring in dot files and broken links, which a plain listing would pass
    // over. Links to folders are listed but not entered, so the walk stays under root.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // The link test comes first because isFile follows links: a link would otherwise be hashed
        // by its target's content, and pointing it elsewhere could go unnoticed. Folders share one
        // fixed content, so only their coming or going shows.
        const QByteArray content = info.isSymLink() ? info.symLinkTarget().toUtf8()
                                   : info.isFile()  ? ReadFile(path)
                                                    : QByteArray("folder");
        files[QDir(root).relativeFilePath(path)] =
            QCryptographicHash::hash(content, QCryptographicHash::Sha256);
    }
    return files;
}

// A one-pixel bitmap whose header claims 100000 by 100000 pixels. The file stays tiny, while
// decoding it at four bytes a pixel would take 40 GB.
QByteArray HugeBitmap()
{
    QByteArray bmp = TTestPackage::Bmp(QImage(1, 1, QImage::Format_RGB32));
    const qint32 side = 100000;
    // Width and height are 32-bit little-endian fields at offsets 18 and 22 of a BMP file; memcpy
    // writes them in host order, so this counts on a little-endian machine.
    memcpy(bmp.data() + 18, &side, 4);
    memcpy(bmp.data() + 22, &side, 4);
    return bmp;
}

QString LongestOutline()
{
    QString outline = QStringLiteral("polygon(");
    // Each pair adds 4 to 8 characters, so the loop passes 2030 by at most 7 before the last point
    // and the bracket add four more. The remainders keep x below 400 and y below 300: i = 50 gives
    // "50,50,".
    for (int i = 0; outline.size() < 2030; ++i)
        outline += QStringLiteral("%1,%2,").arg(i % 400).arg(i * 7 % 300);
    return outline + QStringLiteral("0,0)");
}

struct TCase
{
    const char* Name;
    TOutcome Outcome;
    // Creates the package at path; outside is the absolute path of a folder that the skin must
    // leave alone.
    std::function<void(const QString& path, const QString& outside)> Write;
};

void WritePackage(const TTestPackage& package, const QString& path)
{
    package.Write(QFileInfo(path).path(), QFileInfo(path).fileName());
}

const TCase kCases[] = {
    {"names reaching out of the package", TOutcome::Applies,
     [](const QString& path, const QString& outside) {
         TTestPackage package;
         // Climbing, absolute, drive-letter and backslash forms. Seen from program/FONTS,
         // "../../outside/a.ttf" is the outside folder next to program, which lies inside the
         // snapshot, so a file written there would be noticed.
         const QStringList names = {"../../outside/a.ttf", outside + "/b.ttf", "C:\\outside\\c.ttf",
                                    "..\\..\\outside\\d.ttf", "../../outside/e.bmp"};
         // Each name is both an archive entry and a value in the Fonts section, so the loader
         // meets it by either way.
         for (int i = 0; i < names.size(); ++i) {
             package.Files[names[i]] = "font?";
             package.Set(QStringLiteral("Fonts|f%1").arg(i), names[i]);
         }
         package.Set("cursors|Normal", "../../outside/e.bmp");
         WritePackage(package, path);
     }},
    {"duplicate names of a font that is there", TOutcome::Applies,
     [](const QString& path, const QString&) {
         // The test puts FONTS/KEPT.TTF in place beforehand. Both entries have that name once case
         // and folder are ignored, and neither may replace its content.
         TTestPackage package;
         package.Files["kept.ttf"] = "evil one";
         package.Files["sub/KEPT.TTF"] = "evil two";
         package.Set("Fonts|k", "kept.ttf");
         WritePackage(package, path);
     }},
    {"symbolic link as skin.ini", TOutcome::Fails,
     [](const QString& path, const QString&) {
         // The Unix mode marks the entry as a link, and its content, /etc/passwd, is then the
         // link's target.
         WriteFile(path, RawZip({{"skin.ini", "/etc/passwd", 0, kUnix, kUnixSymlink}}));
     }},
    {"deflate bomb", TOutcome::Fails,
     [](const QString& path, const QString&) {
         // 80 << 20 is 83886080 zero bytes, which deflate to a small fraction of that size.
         TTestPackage package;
         package.Files["main.bmp"] = QByteArray(80 << 20, '\0');
         WritePackage(package, path);
     }},
    {"truncated archive", TOutcome::Fails,
     [](const QString& path, const QString&) {
         TTestPackage().Write(QFileInfo(path).path(), QFileInfo(path).fileName());
         // A ZIP archive keeps its directory at the end, so cutting off the second half removes
         // the end record.
         const QByteArray whole = ReadFile(path);
         WriteFile(path, whole.left(whole.size() / 2));
     }},
    {"not a ZIP archive", TOutcome::Fails,
     [](const QString& path, const QString&) { WriteFile(path, "MZ\x90 this is no archive"); }},
    {"picture of 100000 by 100000 pixels", TOutcome::Fails,
     [](const QString& path, const QString&) {
         TTestPackage package;
         package.Files["main.bmp"] = HugeBitmap();
         WritePackage(package, path);
     }},
    {"outline of 2047 characters", TOutcome::Applies,
     [](const QString& path, const QString&) {
         TTestPackage package;
         package.Set("main|MainRegion", LongestOutline());
         WritePackage(package, path);
     }},
    {"malformed cursors and fonts", TOutcome::Applies,
     [](const QString& path, const QString&) {
         // The cursor bytes need their explicit length of 13 because they hold zeros. The RIFF
         // header claims 0x7fffffff bytes in a file of 16, and its literal is split so that the A
         // and C of ACON are not read as part of the hex escape.
         TTestPackage package;
         package.Files["bad.cur"] = QByteArray("\0\0\2\0\1\0garbage", 13);
         package.Files["bad.ani"] = "RIFF\xff\xff\xff\x7f"
                                    "ACONLIST";
         package.Files["bad.ttf"] = "no font at all";
         package.Set("cursors|Normal", "bad.cur");
         package.Set("cursors|HourGlass", "bad.ani");
         package.Set("Fonts|f", "bad.ttf");
         WritePackage(package, path);
     }},
};

TEST(HostileSkinsTest, EachFailsCleanlyOrAppliesAndTheDefaultSkinAppliesAfterIt)
{
    for (const TCase& c : kCases) {
        SCOPED_TRACE(c.Name);
        // A fresh tree for each case, so nothing carries over. The window is declared later and
        // therefore destroyed first, while its folder still exists.
        QTemporaryDir root;
        const QString program = root.filePath("program");
        const QString outside = root.filePath("outside");
        QDir().mkpath(program + "/Skins");
        QDir().mkpath(program + "/FONTS");
        QDir().mkpath(outside);
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(QUILLO_SKINS_DIR "/default.qsk"), program + "/Skins/default.qsk"));
        WriteFile(program + "/FONTS/KEPT.TTF", "the font that was there");
        c.Write(program + "/Skins/hostile.qsk", outside);
        // Taken once the hostile package is in place, so that the package itself does not count as
        // a new file.
        const QMap<QString, QByteArray> before = Snapshot(root.path());

        TTestSkinWindow window(program);
        bool failed = false;
        try {
            window.LoadSkin("hostile.qsk");
        } catch (const TSkinError& error) {
            failed = true;
            EXPECT_FALSE(error.Message().isEmpty());
        }
        EXPECT_EQ(failed, c.Outcome == TOutcome::Fails);
        // The same window is used again, so anything a failed or odd load left behind has to be
        // overcome here.
        EXPECT_NO_THROW(window.LoadSkin("default.qsk"));

        const QMap<QString, QByteArray> after = Snapshot(root.path());
        // A file that has vanished gives an empty value, which never equals a hash, so removal is
        // caught as well as change.
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            EXPECT_EQ(after.value(it.key()), it.value()) << qPrintable(it.key());
        for (const QString& name : after.keys())
            if (!before.contains(name)) {
                // New entries may appear only below the fonts folder; the trailing slash keeps a
                // sibling such as program/FONTS2 from passing.
                EXPECT_TRUE(name.startsWith("program/FONTS/")) << qPrintable(name);
            }
        // Comes after the second snapshot, so its effects on the fonts folder are not part of the
        // comparison.
        window.UnLoadFonts();
    }
}
} // namespace
