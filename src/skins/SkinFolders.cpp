/*
 * Turns names into paths by trying the exact spelling first and then comparing the folder's
 * entries without regard to case. The package search repeats this in one folder after another
 * until it meets a file.
 */
#include "SkinFolders.h"

#include <QDir>
#include <QFileInfo>

QString FindEntryPath(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    if (QFileInfo::exists(dir.filePath(name)))
        return dir.filePath(name);
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // On a case-sensitive file system several entries may match; the first listed wins.
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return dir.filePath(name);
}

QString SkinsFolder(const QString& programDir)
{
    return FindEntryPath(programDir, QStringLiteral("Skins"));
}

QString FontsFolder(const QString& programDir)
{
    return FindEntryPath(programDir, QStringLiteral("FONTS"));
}

QStringList SkinsFolders(const QString& shippedDir, const QString& userDir)
{
    QStringList folders;
    if (!userDir.isEmpty())
        folders << SkinsFolder(userDir);
    folders << SkinsFolder(shippedDir);
    return folders;
}

QString FindSkinPackage(const QStringList& folders, const QString& packageFile)
{
    QString path;
    for (const QString& folder : folders) {
        path = FindEntryPath(folder, packageFile);
        // A folder bearing the package's name does not stop the search. With an empty list path
        // stays empty.
        if (QFileInfo(path).isFile())
            break;
    }
    return path;
}
