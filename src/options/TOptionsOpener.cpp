#include "TOptionsOpener.h"

#include "TGalleryHost.h"
#include "TOptions.h"
#include "TSkinChangeHost.h"
#include "TWindowServices.h"

#include <exception>

namespace {

const QString kSkinKey = QStringLiteral("Skins|Skin");
const QString kDefaultSkin = QStringLiteral("default.qsk");

QString LoadFailure(const QString& skin)
{
    return QStringLiteral("Ошибка загрузки шкуры ") + skin + u'.';
}

} // namespace

TOptionsOpener::TOptionsOpener(TWindowServices& services, TGalleryHost& gallery, TSkinChangeHost& skinChange)
    : FServices(services), FGallery(gallery), FSkinChange(skinChange)
{
}

TOptionsOpener::~TOptionsOpener()
{
    delete FOptionsPanel.data();
}

void TOptionsOpener::OnOptionsClick()
{
    // A click while the panel switches pages would free it under its own animation; it waits.
    if (FOptionsPanel && FOptionsPanel->Busy())
        return;
    FOptionsPanel ? Close() : Open();
}

void TOptionsOpener::Open()
{
    FServices.SetOptionsButtonEnabled(false);
    FOptionsPanel = new TpnlOptions(FServices, FGallery);
    const TSkinLook look = FServices.SkinLook();
    FOptionsPanel->Setup(look.MessageWindowLeft, look.MessageWindowTop, look.MessageWindowWidth,
                         look.MessageWindowHeight, look.SkinColor, look.SkinSelectedColor,
                         look.SkinBackgroundColor, look.SkinFontHeight, look.SkinFontName);
    FOptionsPanel->SelectTopic(FLastOptionsTopic);
    FOptionsPanel->raise();
    FOptionsPanel->SlideIn();
    FServices.SetOptionsButtonEnabled(true);
}

// The slide and the skin change let events run; when one of them ends the program (DestroyPanel),
// the rest of the sequence is dropped.
void TOptionsOpener::Close()
{
    TpnlOptions* panel = FOptionsPanel;
    FServices.SetOptionsButtonEnabled(false);
    panel->SlideOut();
    if (FOptionsPanel != panel)
        return;
    try {
        panel->SaveEvents();
    } catch (const std::exception& error) {
        // The edits stay in the store and reach the file with the save at exit.
        FServices.ReportSaveFailure(QString::fromStdString(error.what()));
    }
    FLastOptionsTopic = panel->SelectedTopic();
    TOptions& options = FServices.Options();
    if (panel->IdentityChanged())
        FGallery.SendUserInfo(options.GetValue(QStringLiteral("Chat|NickName")),
                              options.GetValue(QStringLiteral("Chat|Avatar")));
    if (panel->NewSkin() && (!ChangeSkin() || FOptionsPanel != panel))
        return;
    FOptionsPanel = nullptr;
    delete panel;
    FServices.LoadLanguage(options.GetValue(QStringLiteral("Chat|Language")) + QStringLiteral(".lng"));
    FServices.SetLanguage();
    FServices.SetOptionsButtonEnabled(true);
}

// False when no skin could be applied and the program is being ended.
bool TOptionsOpener::ChangeSkin()
{
    TOptions& options = FServices.Options();
    const QString skin = options.GetValue(kSkinKey);
    FSkinChange.SaveButtonStates();
    FSkinChange.ShowSkinWaitWindow();
    FSkinChange.UnLoadRegions();
    try {
        FSkinChange.LoadSkin(skin);
    } catch (...) {
        if (skin.toUpper() == kDefaultSkin.toUpper()) {
            FServices.ShowMessage(LoadFailure(skin));
            FServices.Terminate();
            return false;
        }
        FServices.ShowMessage(LoadFailure(skin) + QStringLiteral("\r\nПопытка загрузить кожу по умолчанию."));
        try {
            FSkinChange.LoadSkin(kDefaultSkin);
            options.SetValue(kSkinKey, kDefaultSkin);
        } catch (...) {
            FServices.ShowMessage(LoadFailure(skin));
            FServices.Terminate();
            return false;
        }
    }
    FSkinChange.RepaintMain();
    FSkinChange.FreeSkinWaitWindow();
    FSkinChange.RestoreButtonStates();
    return true;
}

void TOptionsOpener::DestroyPanel()
{
    if (FOptionsPanel)
        FOptionsPanel->deleteLater();
    FOptionsPanel = nullptr;
}
