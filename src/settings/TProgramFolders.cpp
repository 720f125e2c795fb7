/*
 * Picks the settings file and the data folders by testing which places can be written. Locate
 * makes the choice once from a set of base folders, while SettingsSource and PrepareSettings look
 * at the disk again when called. An empty FUserDir marks the portable case, for which
 * PrepareSettings has nothing to do.
 */
#include "TProgramFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString SettingsIn(const QString& folder)
{
    return QDir(folder).filePath(QLatin1String(TProgramFolders::kSettingsName));
}

// Saving replaces the file through a new one beside it, so the folder must take writes too.
bool CanSaveInPlace(const QString& file)
{
    const QFileInfo info(file);
    return info.isFile() && info.isWritable() && QFileInfo(info.absolutePath()).isWritable();
}
} // namespace

// FUserDir stays empty, which is what makes IsPortable true.
TProgramFolders::TProgramFolders(const QString& programDir)
    : FSettingsFile(SettingsIn(programDir)), FShippedDir(programDir)
{
}

TProgramFolders TProgramFolders::Locate(const TBases& bases)
{
    const QString beside = SettingsIn(bases.ProgramDir);
    if (CanSaveInPlace(beside))
        return TProgramFolders(bases.ProgramDir);
    // From here on the result is not portable, even when the shipped data lies beside the program.
    TProgramFolders folders;
    // A portable folder on a read-only medium still ships its own data.
    folders.FShippedDir = QFileInfo::exists(beside) ? bases.ProgramDir : bases.InstalledDataDir;
    folders.FSettingsFile = SettingsIn(QDir(bases.ConfigHome).filePath(QLatin1String(kUserFolderName)));
    folders.FUserDir = QDir(bases.DataHome).filePath(QLatin1String(kUserFolderName));
    return folders;
}

TProgramFolders::TBases TProgramFolders::SystemBases(const QString& programDir,
                                                     const QString& dataFromProgram)
{
    // cleanPath resolves ".." in the text of the path: "/usr/bin" with "../share/x" gives
    // "/usr/share/x".
    return {programDir, QDir::cleanPath(QDir(programDir).filePath(dataFromProgram)),
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)};
}

QString TProgramFolders::SettingsSource() const
{
    return QFileInfo::exists(FSettingsFile) ? FSettingsFile : SettingsIn(FShippedDir);
}

QString TProgramFolders::PrepareSettings() const
{
    if (IsPortable() || CanSaveInPlace(FSettingsFile))
        return {};
    const QString folder = QFileInfo(FSettingsFile).absolutePath();
    // Only a missing file is created; one that exists but is read-only is left alone and leads to
    // the message below.
    if (!QFileInfo::exists(FSettingsFile) && QDir().mkpath(folder)) {
        // A copy keeps the shipped file's permissions, which are read-only once installed.
        if (QFile::copy(SettingsIn(FShippedDir), FSettingsFile))
            QFile::setPermissions(FSettingsFile,
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        // The disk is tested again whatever the copy returned, so a failed copy or a folder that
        // takes no writes also ends in the message.
        if (CanSaveInPlace(FSettingsFile))
            return {};
    }
    return QStringLiteral("Settings cannot be saved: %1 is not writable. Changes last until the program "
                          "ends.")
        .arg(QDir::toNativeSeparators(FSettingsFile));
}
