// What the skin code reaches the main window through, and the words and boxes the window shows.
#include "TCenterPanel.h"
#include "TLanguage.h"
#include "TMessageEdit.h"
#include "TMyRichEdit.h"
#include "TOptions.h"
#include "TSplitterBar.h"
#include "TTrayIcon.h"
#include "TUserListView.h"
#include "TWallPanel.h"
#include "TfrmMain.h"
#include "WinColor.h"

#include <QScrollBar>

#include <cstdio>
#include <utility>

QWidget* TfrmMain::ChatArea()
{
    return FCenter;
}

QWidget* TfrmMain::MessageLine()
{
    return FMessageEdit;
}

QWidget* TfrmMain::WallPanel()
{
    return FWall;
}

void TfrmMain::SetSplitterWidth(int width)
{
    FCenter->SetSplitterWidth(width);
}

void TfrmMain::SkinPicturesChanged()
{
    update();
    FCenter->sSplitter()->update();
    FWall->update();
}

void TfrmMain::LoadSkin(const QString& packageFile)
{
    TSkinTarget::LoadSkin(packageFile);
    ApplySkinColours();
}

void TfrmMain::ApplySkinColours()
{
    if (FUserList)
        FUserList->SetSelectedColor(ColorFromWin(SkinSelectedColor));
    if (FChatView)
        FChatView->verticalScrollBar()->setStyleSheet(ScrollBarStyle(
            ColorFromWin(SkinBackgroundColor), ColorFromWin(SkinSelectedColor), ColorFromWin(SkinColor)));
}

// The skin's track, handle and pointed-at handle; no arrows, as the skin has no pictures for them.
QString TfrmMain::ScrollBarStyle(const QColor& track, const QColor& handle, const QColor& hot)
{
    return QStringLiteral(
               "QScrollBar:vertical { background: %1; width: 12px; margin: 0; border: none; }"
               "QScrollBar::handle:vertical { background: %2; min-height: 24px; margin: 2px;"
               " border-radius: 4px; }"
               "QScrollBar::handle:vertical:hover, QScrollBar::handle:vertical:pressed {"
               " background: %3; }"
               "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
               "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
        .arg(track.name(), handle.name(), hot.name());
}

QString TfrmMain::LanguageText(const QString& key) const
{
    return FLanguage ? FLanguage->GetText(key) : QString();
}

void TfrmMain::LoadLanguage(const QString& fileName)
{
    FLanguage->Load(fileName);
    SetShellTexts();
}

// The words outside the skin: the views' names for screen readers, the tray menu, the title.
void TfrmMain::SetShellTexts()
{
    const std::pair<QWidget*, const char*> views[] = {
        {FChatView, "acc_chat"}, {FUserList, "acc_users"}, {FMessageEdit, "acc_message"}};
    for (const auto& [view, key] : views)
        if (view)
            view->setAccessibleName(LanguageText(QString::fromLatin1(key)));
    FTray->SetCaptions(*FLanguage);
    ShowIdentity();
}

// Two instances on one desktop are told apart by who is where; a lock before the server says the
// line to it is encrypted.
void TfrmMain::ShowIdentity()
{
    QStringList identity;
    const QString nick = FOptions->GetValue(QStringLiteral("Chat|NickName")).trimmed();
    const QString server = FOptions->GetValue(QStringLiteral("Chat|AddressServer")).trimmed();
    if (!nick.isEmpty())
        identity << nick;
    if (!server.isEmpty())
        identity << (FOnlineEncrypted ? QStringLiteral("\U0001F512 ") + server : server);
    const QString who = identity.join(QStringLiteral(" — "));
    setWindowTitle(who.isEmpty() ? QStringLiteral("Quillo2000") : who);
    FTray->SetIdentity(who);
}

void TfrmMain::ShowSkinMessage(const QString& text)
{
    ShowMessage(text);
}

void TfrmMain::ShowMessage(const QString& text)
{
    FMessageSink(text);
}

void TfrmMain::ReportSaveFailure(const QString& text)
{
    // Nobody may be at the screen to press OK, and the end must not wait for it.
    if (FUnattended) {
        std::fprintf(stderr, "Quillo 2000: %s\n", qPrintable(text));
        return;
    }
    if (std::exchange(FSaveFailureTold, true))
        return;
    FMessageSink(text);
}
