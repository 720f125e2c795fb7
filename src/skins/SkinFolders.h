#pragma once

#include <QString>
#include <QStringList>

// Names of folders and files beside the program match regardless of case, whatever case is on disk.
// The path of the entry of that name in folder, or folder/name when there is none.
QString FindEntryPath(const QString& folder, const QString& name);
// The program's skins folder ("Skins") and fonts folder ("FONTS").
QString SkinsFolder(const QString& programDir);
QString FontsFolder(const QString& programDir);
// The skins folders of the user's data (when given) and of the shipped data, the user's first: a package
// of the user's wins over a shipped one of the same name.
QStringList SkinsFolders(const QString& shippedDir, const QString& userDir);
// The package in the first folder that holds it, else where the last folder would hold it.
QString FindSkinPackage(const QStringList& folders, const QString& packageFile);
