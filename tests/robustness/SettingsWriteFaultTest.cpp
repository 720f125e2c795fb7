// The settings file on a file system that refuses the write even to root: a read-only mount.
// (Full disks and size limits are covered with the INI writer itself.)
#include "Printers.h"
#include "TOptions.h"
#include "TSettingsError.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

namespace {
QByteArray ReadFile(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(SettingsWriteFaultTest, ReadOnlyMountReportsAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QByteArray point = QFile::encodeName(dir.path());
    // The skip also covers a root user whose mount call is refused, as in a restricted container.
    if (geteuid() != 0 || mount("tmpfs", point.constData(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root";
    // Declared after dir, so it runs first and the mount is gone before the temporary folder is
    // removed, also when an ASSERT returns early. MNT_DETACH works even while the mount is busy.
    const auto unmount = qScopeGuard([&] { umount2(point.constData(), MNT_DETACH); });
    const QString name = dir.filePath("Quillo2000.ini");
    TOptions options(name);
    options.SetValue("Chat|NickName", "old");
    options.Save();
    const QByteArray before = ReadFile(name);
    // The remount keeps the saved file in place and only turns writing off.
    ASSERT_EQ(mount("tmpfs", point.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=256k"), 0);

    options.SetValue("Chat|NickName", "new");
    try {
        options.Save();
        ADD_FAILURE() << "the save was not refused";
    } catch (const TSettingsError& error) {
        EXPECT_EQ(error.Message(), "Unable to write to " + name);
    }
    EXPECT_EQ(ReadFile(name), before);
    // A new object, because options still holds "new" in memory and would not show what is on
    // disk.
    TOptions reread(name);
    reread.Load();
    EXPECT_EQ(reread.GetValue("Chat|NickName"), "old");
    // The refused save must not leave a second file, such as a half-written copy, beside the
    // settings.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"Quillo2000.ini"}));
}
} // namespace
