#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

// One row of the skins page: the package's display name, its file name and its preview.
struct TSkinChoice
{
    QString DisplayName;
    QString PackageFile;
    QImage Preview;
};

// What the options panel and the avatar chooser show to choose from, the avatars and the skins, and
// where the chosen identity goes. Tests drive them with a hand-written fake.
class TGalleryHost
{
public:
    virtual ~TGalleryHost() = default;

    // The avatar gallery: names in gallery order, the picture of gallery entry i, and the picture
    // of a name (letter case ignored), null when the name is not in the gallery.
    virtual QStringList AvatarNames() const = 0;
    virtual QImage AvatarImage(int index) const = 0;
    virtual QImage GetAvatarPicture(const QString& name) const = 0;

    // Every package of the skins folder, in listing order, and the display name of one package
    // (empty when it has none or cannot be read).
    virtual std::vector<TSkinChoice> ListSkins() const = 0;
    virtual QString SkinDisplayName(const QString& packageFile) const = 0;

    // Announces the own nick and avatar to the server; sends nothing while disconnected.
    virtual void SendUserInfo(const QString& nick, const QString& avatar) = 0;
};
