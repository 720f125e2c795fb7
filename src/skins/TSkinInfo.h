#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// One entry of the skin list.
struct TSkinInfo
{
    static constexpr int kPreviewSize = 200;

    // The package's file name as the folder listing gave it.
    QString PackageFile;
    // "small.bmp" at its own size, cut off at 200 by 200; null when the package has none.
    QImage Preview;

    // The set action's FNewSkin: the chosen package differs, letter for letter, from the one in use when
    // the panel opened, so closing the panel applies it.
    static bool IsNewSkin(const QString& oldSkin, const QString& chosen) { return chosen != oldSkin; }
};

struct TSkinListItem
{
    QString Text; // the display name
    TSkinInfo Info;
};

// Reads [Skin] "Name" and, when preview is given, "small.bmp" of folder/packageFile. Nothing readable,
// a package that is not a ZIP archive included, leaves the name empty; nothing is reported.
void ReadSkinDescription(const QString& folder, const QString& packageFile, QString& name, QImage* preview);
// Appends every "*.qsk" of the folder with a display name, in listing order, unsorted.
void ListSkins(const QString& skinsFolder, QList<TSkinListItem>& items);
// The same over several folders, the first first; a package is listed from the first folder that holds
// its name (letter case ignored), even when that one has no display name.
void ListSkins(const QStringList& skinsFolders, QList<TSkinListItem>& items);
