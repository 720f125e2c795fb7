#pragma once

#include <QString>

// Names of folders and files beside the program match regardless of case, whatever case is on disk.
// The path of the entry of that name in folder, or folder/name when there is none.
QString FindEntryPath(const QString& folder, const QString& name);
// The program's skins folder ("Skins") and fonts folder ("FONTS").
QString SkinsFolder(const QString& programDir);
QString FontsFolder(const QString& programDir);
