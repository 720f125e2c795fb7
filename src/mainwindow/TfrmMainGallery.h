#pragma once

#include "TGalleryHost.h"
#include "TfrmMain.h"

// The avatars and skins the options panel offers, and the chat client the chosen identity goes to.
class TfrmMain::TGallery final : public TGalleryHost
{
public:
    explicit TGallery(const TfrmMain& window) : FWindow(window) {}

    QStringList AvatarNames() const override;
    QImage AvatarImage(int index) const override;
    QImage GetAvatarPicture(const QString& name) const override;
    std::vector<TSkinChoice> ListSkins() const override;
    QString SkinDisplayName(const QString& packageFile) const override;
    void SendUserInfo(const QString& nick, const QString& avatar) override;

private:
    const TfrmMain& FWindow;
};
