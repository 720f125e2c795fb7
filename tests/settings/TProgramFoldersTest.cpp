/*
 * Checks where the program reads and saves its settings in different setups: a writable program
 * folder, an installed copy with several users, a read-only program folder, and a configuration
 * folder that cannot be made. TLayout builds a small file tree in a temporary folder and passes
 * its paths on as TBases. Each test calls Locate with them and then PrepareSettings, which returns
 * an empty string on success or a message for the user. The files are read back through ReadFile
 * or TOptions.
 */
#include "TProgramFolders.h"

#include "Printers.h"
#include "TOptions.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

namespace {
void WriteFile(const QString& path, const QByteArray& bytes)
{
    // QFile creates the file but not the folders above it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An installed copy: bin/ with the program and nothing else, share/quillo2000/ with the shipped
// settings, and a user's XDG folders.
struct TLayout
{
    TLayout()
    {
        QDir(Root.path()).mkpath(QStringLiteral("bin"));
        WriteFile(Shipped() + QStringLiteral("/Quillo2000.ini"), "[Chat]\r\nNickName=Shipped\r\n");
    }
    QString Path(const char* relative) const { return Root.filePath(QLatin1String(relative)); }
    QString Bin() const { return Path("bin"); }
    QString Shipped() const { return Path("share/quillo2000"); }
    // Each user name gets a home of its own below Root while program and shipped folders stay
    // shared, so calls with ann and bob act as two users of one installation. The home is only
    // named here, not created, which lets a test check that nobody made it.
    TProgramFolders::TBases Bases(const char* user = "home") const
    {
        const QString home = Root.filePath(QLatin1String(user));
        return {Bin(), Shipped(), home + QStringLiteral("/.config"), home + QStringLiteral("/.local/share")};
    }

    QTemporaryDir Root;
};

// Writes the folder's one file, then makes the folder refuse writes: a read-only mount for root, which
// ignores permission bits, the permission bits for anybody else.
bool MakeReadOnlyFolder(const QString& folder, const QString& file, const QByteArray& bytes)
{
    QDir().mkpath(folder);
    const QByteArray point = QFile::encodeName(folder);
    if (geteuid() == 0) {
        // The mount covers whatever the folder held, so the file is written after it and before
        // the remount that forbids writing. Mounting can be refused even to root, for example in a
        // container; the caller then gets false.
        if (mount("tmpfs", point.constData(), "tmpfs", 0, "size=64k") != 0)
            return false;
        WriteFile(QDir(folder).filePath(file), bytes);
        return mount("tmpfs", point.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k") == 0;
    }
    WriteFile(QDir(folder).filePath(file), bytes);
    // The execute bit stays, because without it the file inside could not be opened by name.
    return QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
}

// Has to run before the temporary folder is deleted, which would otherwise fail on the read-only
// part. MNT_DETACH takes the mount out of the tree even if something in it is still in use.
void ReleaseReadOnlyFolder(const QString& folder)
{
    if (geteuid() == 0)
        umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
    else
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(TProgramFolders, WritableSettingsBesideTheProgramKeepEverythingThere)
{
    TLayout layout;
    // A writable settings file next to the program is what makes the copy portable; the shipped
    // one in share is then passed over.
    WriteFile(layout.Bin() + QStringLiteral("/Quillo2000.ini"), "[Chat]\r\nNickName=Portable\r\n");
    const TProgramFolders folders = TProgramFolders::Locate(layout.Bases());
    EXPECT_TRUE(folders.IsPortable());
    EXPECT_EQ(folders.SettingsFile(), layout.Bin() + QStringLiteral("/Quillo2000.ini"));
    EXPECT_EQ(folders.SettingsSource(), folders.SettingsFile());
    EXPECT_EQ(folders.ShippedDir(), layout.Bin());
    EXPECT_EQ(folders.UserDir(), QString());
    EXPECT_EQ(folders.PrepareSettings(), QString());
    // Checked after PrepareSettings, so it also shows that preparing a portable copy creates
    // nothing in the user's home.
    EXPECT_FALSE(QFileInfo::exists(layout.Path("home")));
}

TEST(TProgramFolders, InstalledCopyGivesEachUserSettingsOfTheirOwn)
{
    TLayout layout;
    // Installed files are read-only.
    QFile::setPermissions(layout.Shipped() + QStringLiteral("/Quillo2000.ini"),
                          QFile::ReadOwner | QFile::ReadOther);
    const TProgramFolders first = TProgramFolders::Locate(layout.Bases("ann"));
    EXPECT_FALSE(first.IsPortable());
    EXPECT_EQ(first.ShippedDir(), layout.Shipped());
    EXPECT_EQ(first.UserDir(), layout.Path("ann/.local/share/quillo2000"));
    EXPECT_EQ(first.SettingsFile(), layout.Path("ann/.config/quillo2000/Quillo2000.ini"));
    EXPECT_EQ(first.SettingsSource(), layout.Shipped() + QStringLiteral("/Quillo2000.ini"));

    // SettingsSource is worked out anew on each call: the same object named the shipped file just
    // before, and names the user's file once PrepareSettings has made the copy.
    ASSERT_EQ(first.PrepareSettings(), QString());
    EXPECT_EQ(first.SettingsSource(), first.SettingsFile());
    TOptions ann(first.SettingsFile());
    ann.Load();
    EXPECT_EQ(ann.GetValue(QStringLiteral("Chat|NickName")), QStringLiteral("Shipped"));
    ann.SetValue(QStringLiteral("Chat|NickName"), QStringLiteral("Ann"));
    // The user's copy must be writable although the file it was made from is read-only.
    ann.Save();

    // Bob has no file yet, so he must start from the shipped name and not from the one Ann has
    // just saved.
    const TProgramFolders second = TProgramFolders::Locate(layout.Bases("bob"));
    ASSERT_EQ(second.PrepareSettings(), QString());
    TOptions bob(second.SettingsFile());
    bob.Load();
    EXPECT_EQ(bob.GetValue(QStringLiteral("Chat|NickName")), QStringLiteral("Shipped"));

    // The next start keeps the user's file.
    ASSERT_EQ(TProgramFolders::Locate(layout.Bases("ann")).PrepareSettings(), QString());
    TOptions again(first.SettingsFile());
    again.Load();
    EXPECT_EQ(again.GetValue(QStringLiteral("Chat|NickName")), QStringLiteral("Ann"));
    EXPECT_EQ(ReadFile(layout.Shipped() + QStringLiteral("/Quillo2000.ini")),
              "[Chat]\r\nNickName=Shipped\r\n");
}

TEST(TProgramFolders, ReadOnlyProgramFolderReadsItsDataAndSavesForTheUser)
{
    TLayout layout;
    const QString program = layout.Path("cdrom");
    ASSERT_TRUE(MakeReadOnlyFolder(program, QStringLiteral("Quillo2000.ini"), "[Chat]\r\nNickName=Disc\r\n"))
        << "cannot make a read-only folder here";
    // Declared after layout and so run before it is destroyed, also when an assertion leaves the
    // test early.
    const auto release = qScopeGuard([&] { ReleaseReadOnlyFolder(program); });
    TProgramFolders::TBases bases = layout.Bases();
    // Only the program folder is replaced; the shipped folder still holds its own file, so reading
    // Disc at the end proves that the settings beside the program come first.
    bases.ProgramDir = program;
    const TProgramFolders folders = TProgramFolders::Locate(bases);
    EXPECT_FALSE(folders.IsPortable());
    EXPECT_EQ(folders.ShippedDir(), program);
    ASSERT_EQ(folders.PrepareSettings(), QString());
    EXPECT_EQ(ReadFile(folders.SettingsFile()), "[Chat]\r\nNickName=Disc\r\n");
}

TEST(TProgramFolders, UnwritableConfigFolderReadsTheShippedSettingsAndSaysSoOnce)
{
    TLayout layout;
    TProgramFolders::TBases bases = layout.Bases();
    // Not even root makes a folder below a file.
    WriteFile(layout.Path("blocked"), "a file");
    bases.ConfigHome = layout.Path("blocked");
    const TProgramFolders folders = TProgramFolders::Locate(bases);
    EXPECT_EQ(
        folders.PrepareSettings(),
        QStringLiteral("Settings cannot be saved: %1 is not writable. Changes last until the program ends.")
            .arg(folders.SettingsFile()));
    EXPECT_EQ(folders.SettingsSource(), layout.Shipped() + QStringLiteral("/Quillo2000.ini"));
    // Reading and saving use different paths here: Load takes the shipped file as its source,
    // while Save still aims at the user's file, throws, and leaves the shipped one as it was.
    TOptions options(folders.SettingsFile());
    options.Load(folders.SettingsSource());
    EXPECT_EQ(options.GetValue(QStringLiteral("Chat|NickName")), QStringLiteral("Shipped"));
    EXPECT_THROW(options.Save(), std::exception);
    EXPECT_EQ(ReadFile(layout.Shipped() + QStringLiteral("/Quillo2000.ini")),
              "[Chat]\r\nNickName=Shipped\r\n");
}
} // namespace
