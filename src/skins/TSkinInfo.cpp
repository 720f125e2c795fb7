/*
 * Lists skin packages by the name in their skin.ini, with a small preview. The single-folder
 * ListSkins calls ReadSkinDescription for each *.qsk file, and the overload for several folders
 * calls it folder by folder, letting earlier folders hide same-named files in later ones.
 */
#include "TSkinInfo.h"

#include "SkinFolders.h"
#include "TPictureDecoder.h"
#include "TSkinArchive.h"
#include "TSkinError.h"
#include "TSkinIni.h"

#include <QDir>
#include <QSet>

void ReadSkinDescription(const QString& folder, const QString& packageFile, QString& name, QImage* preview)
{
    // Cleared first, so a failed read leaves an empty name, by which ListSkins drops the package.
    name.clear();
    const QString ini = QStringLiteral("skin.ini");
    const QString small = QStringLiteral("small.bmp");
    try {
        const TSkinArchive archive = TSkinArchive::Open(FindEntryPath(folder, packageFile),
                                                        preview ? QStringList{ini, small} : QStringList{ini});
        if (const QByteArray* bytes = archive.Find(ini))
            name = TSkinIni(*bytes).Text(QStringLiteral("Skin"), QStringLiteral("Name"));
        if (const QByteArray* bytes = preview ? archive.Find(small) : nullptr) {
            // Cropped from the top left, not scaled. The minimum matters because copy would pad a
            // smaller picture up to the full size.
            const QImage image = TPictureDecoder::Bitmap(small, *bytes);
            *preview = image.copy(0, 0, std::min(image.width(), int(TSkinInfo::kPreviewSize)),
                                  std::min(image.height(), int(TSkinInfo::kPreviewSize)));
        }
    } catch (const TSkinError&) {
        // Listing reports nothing; what was read before the error stands.
    }
}

void ListSkins(const QString& skinsFolder, QList<TSkinListItem>& items)
{
    const QDir dir(skinsFolder);
    const QStringList files =
        dir.entryList({QStringLiteral("*.qsk")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString& file : files) {
        TSkinListItem item;
        item.Info.PackageFile = file;
        ReadSkinDescription(skinsFolder, file, item.Text, &item.Info.Preview);
        if (!item.Text.isEmpty())
            items.append(std::move(item));
    }
}

void ListSkins(const QStringList& skinsFolders, QList<TSkinListItem>& items)
{
    QSet<QString> taken;
    for (const QString& folder : skinsFolders) {
        QList<TSkinListItem> listed;
        ListSkins(folder, listed);
        // At this point taken holds names from earlier folders only, so files of one folder never
        // hide each other.
        for (TSkinListItem& item : listed)
            if (!taken.contains(item.Info.PackageFile.toLower()))
                items.append(std::move(item));
        // The folder is listed again because listed lacks packages without a name, and those hide
        // later ones too.
        const QStringList files =
            QDir(folder).entryList({QStringLiteral("*.qsk")}, QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& file : files)
            taken.insert(file.toLower());
    }
}
