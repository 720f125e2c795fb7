#include "TOptionsOpener.h"

#include "TOptions.h"
#include "TOptionsHost.h"

#include <exception>

namespace {

const QString kSkinKey = QStringLiteral("Skins|Skin");
const QString kDefaultSkin = QStringLiteral("default.qsk");

QString LoadFailure(const QString& skin)
{
    return QStringLiteral("Ошибка загрузки шкуры ") + skin + u'.';
}

} // namespace

TOptionsOpener::TOptionsOpener(TOptionsHost& host) : FHost(host) {}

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
    FHost.SetOptionsButtonEnabled(false);
    FOptionsPanel = new TpnlOptions(FHost);
    const TSkinLook look = FHost.SkinLook();
    FOptionsPanel->Setup(look.MessageWindowLeft, look.MessageWindowTop, look.MessageWindowWidth,
                         look.MessageWindowHeight, look.SkinColor, look.SkinSelectedColor,
                         look.SkinBackgroundColor, look.SkinFontHeight, look.SkinFontName);
    FOptionsPanel->SelectTopic(FLastOptionsTopic);
    FOptionsPanel->raise();
    FOptionsPanel->SlideIn();
    FHost.SetOptionsButtonEnabled(true);
}

// The slide and the skin change let events run; when one of them ends the program (DestroyPanel),
// the rest of the sequence is dropped.
void TOptionsOpener::Close()
{
    TpnlOptions* panel = FOptionsPanel;
    FHost.SetOptionsButtonEnabled(false);
    panel->SlideOut();
    if (FOptionsPanel != panel)
        return;
    try {
        panel->SaveEvents();
    } catch (const std::exception& error) {
        // The edits stay in the store and reach the file with the save at exit.
        FHost.ReportSaveFailure(QString::fromStdString(error.what()));
    }
    FLastOptionsTopic = panel->SelectedTopic();
    TOptions& options = FHost.Options();
    if (panel->IdentityChanged())
        FHost.SendUserInfo(options.GetValue(QStringLiteral("Chat|NickName")),
                           options.GetValue(QStringLiteral("Chat|Avatar")));
    if (panel->NewSkin() && (!ChangeSkin() || FOptionsPanel != panel))
        return;
    FOptionsPanel = nullptr;
    delete panel;
    FHost.LoadLanguage(options.GetValue(QStringLiteral("Chat|Language")) + QStringLiteral(".lng"));
    FHost.SetLanguage();
    FHost.SetOptionsButtonEnabled(true);
}

// False when no skin could be applied and the program is being ended.
bool TOptionsOpener::ChangeSkin()
{
    TOptions& options = FHost.Options();
    const QString skin = options.GetValue(kSkinKey);
    FHost.SaveButtonStates();
    FHost.ShowSkinWaitWindow();
    FHost.UnLoadRegions();
    try {
        FHost.LoadSkin(skin);
    } catch (...) {
        if (skin.toUpper() == kDefaultSkin.toUpper()) {
            FHost.ShowMessage(LoadFailure(skin));
            FHost.Terminate();
            return false;
        }
        FHost.ShowMessage(LoadFailure(skin) + QStringLiteral("\r\nПопытка загрузить кожу по умолчанию."));
        try {
            FHost.LoadSkin(kDefaultSkin);
            options.SetValue(kSkinKey, kDefaultSkin);
        } catch (...) {
            FHost.ShowMessage(LoadFailure(skin));
            FHost.Terminate();
            return false;
        }
    }
    FHost.RepaintMain();
    FHost.FreeSkinWaitWindow();
    FHost.RestoreButtonStates();
    return true;
}

void TOptionsOpener::DestroyPanel()
{
    if (FOptionsPanel)
        FOptionsPanel->deleteLater();
    FOptionsPanel = nullptr;
}
