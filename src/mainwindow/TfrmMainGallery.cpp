/*
 * Answers the options panel's questions about avatars and skins from what the main window holds,
 * and passes a chosen identity on to the chat client. Lookups that find no avatar give a null
 * QImage, so callers need no pointer checks. Skins are looked up in the window's skin folders on
 * each call, and nothing is cached here.
 */
#include "TfrmMainGallery.h"

#include "SkinFolders.h"
#include "TAvatars.h"
#include "TClientChat.h"
#include "TSkinInfo.h"

#include <QFileInfo>

QStringList TfrmMain::TGallery::AvatarNames() const
{
    return FWindow.FAvatars->Names();
}

QImage TfrmMain::TGallery::AvatarImage(int index) const
{
    const QList<QImage>& images = FWindow.FAvatars->Images();
    return index >= 0 && index < images.size() ? images[index] : QImage();
}

QImage TfrmMain::TGallery::GetAvatarPicture(const QString& name) const
{
    const QImage* picture = FWindow.FAvatars->GetPicture(name);
    return picture ? *picture : QImage();
}

std::vector<TSkinChoice> TfrmMain::TGallery::ListSkins() const
{
    // The free function needs its :: below, as the member of the same name hides it.
    QList<TSkinListItem> items;
    ::ListSkins(FWindow.SkinsDirs(), items);
    std::vector<TSkinChoice> choices;
    choices.reserve(static_cast<std::size_t>(items.size()));
    for (const TSkinListItem& item : items)
        choices.push_back({item.Text, item.Info.PackageFile, item.Info.Preview});
    return choices;
}

QString TfrmMain::TGallery::SkinDisplayName(const QString& packageFile) const
{
    QString name;
    const QFileInfo package(FindSkinPackage(FWindow.SkinsDirs(), packageFile));
    // The package is found by its file name first, then split into folder and name for the reader;
    // the name stays empty if the reader sets none.
    ReadSkinDescription(package.path(), package.fileName(), name, nullptr);
    return name;
}

void TfrmMain::TGallery::SendUserInfo(const QString& nick, const QString& avatar)
{
    if (FWindow.FClientChat)
        FWindow.FClientChat->SendUserInfo(nick, avatar);
}
