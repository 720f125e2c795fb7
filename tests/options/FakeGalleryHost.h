/*
 * Serves avatars, pictures and skins from plain lists that a test fills in, and logs the announced
 * identity among the calls of the other fakes.
 */
#pragma once

#include "TGalleryHost.h"

#include <QColor>

// Avatars drawn in a colour of their index, skins as the test lists them; the announced identity
// goes into the shared call log.
class FakeGalleryHost : public TGalleryHost
{
public:
    explicit FakeGalleryHost(QStringList& calls) : Calls(calls) {}

    QStringList AvatarNames() const override { return Avatars; }
    QImage AvatarImage(int index) const override
    {
        QImage picture(38, 38, QImage::Format_RGB32);
        // Index 1 gives hue 40 and index 8 hue 320, while index 9 gives 360 % 360 = 0, the same
        // red as index 0. Pictures whose indexes differ by nine therefore look alike.
        picture.fill(QColor::fromHsv(index * 40 % 360, 255, 255));
        return picture;
    }
    QImage GetAvatarPicture(const QString& name) const override
    {
        for (int i = 0; i < Avatars.size(); ++i)
            if (Avatars[i].compare(name, Qt::CaseInsensitive) == 0)
                return AvatarImage(i);
        return {};
    }
    std::vector<TSkinChoice> ListSkins() const override { return Skins; }
    QString SkinDisplayName(const QString& packageFile) const override
    {
        for (const TSkinChoice& skin : Skins)
            if (skin.PackageFile == packageFile)
                return skin.DisplayName;
        return {};
    }
    void SendUserInfo(const QString& nick, const QString& avatar) override
    {
        Calls << QStringLiteral("SendUserInfo ") + nick + QLatin1Char(' ') + avatar;
    }

    QStringList Avatars;
    std::vector<TSkinChoice> Skins;
    // A reference to the fixture's list, which has to outlive this object.
    QStringList& Calls;
};
