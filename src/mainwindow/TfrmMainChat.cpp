// The chat client's events: thin, the views do the work.
#include "ButtonColumns.h"
#include "ChatNotices.h"
#include "TClientChat.h"
#include "TDesktopNotices.h"
#include "TLanguage.h"
#include "TMessageEdit.h"
#include "TMyRichEdit.h"
#include "TNotifier.h"
#include "TOptions.h"
#include "TRequestGate.h"
#include "TTrayIcon.h"
#include "TUserListView.h"
#include "TUsers.h"
#include "TfrmMain.h"

namespace {
// A request or private message from an Id the roster lacks still shows, under the Id.
QString NickOf(const TUsers* users, const QString& id)
{
    const TUser* user = users ? users->FindById(id) : nullptr;
    return user ? user->Nick : id;
}

struct TDepth
{
    explicit TDepth(int& depth) : FDepth(depth) { ++FDepth; }
    ~TDepth() { --FDepth; }
    int& FDepth;
};
} // namespace

void TfrmMain::FromChat(const std::function<void()>& handler)
{
    // Late events after Terminate find nothing to do; errors go back to the client, which drops them.
    if (FTerminated)
        return;
    TDepth depth(FChatDepth);
    handler();
}

void TfrmMain::OnEvent(const char* key)
{
    FNotifier->OnEvent(FOptions->GetValue(QString::fromLatin1(key)));
}

void TfrmMain::OnChatMessage(const QString& text, TMessageKind kind)
{
    FChatView->ShowMessage(text, kind);
    OnEvent("Events|Message");
}

void TfrmMain::OnChatConnecting()
{
    OnChatMessage(ChatNotices::Connecting(*FLanguage), mkSystem);
    SetButtonColumn(ButtonColumns::kConnecting);
    FTray->StartAnimation();
}

void TfrmMain::OnChatConnect(const QString& address)
{
    OnChatMessage(ChatNotices::Connected(*FLanguage, address), mkSystem);
    SetButtonColumn(ButtonColumns::kConnect);
    FMessageEdit->setEnabled(true);
    FUserList->setEnabled(true);
    FTray->ShowFrame(0);
    FOnlineEncrypted = FClientChat->IsEncrypted();
    ShowIdentity();
}

void TfrmMain::OnChatDisconnect()
{
    OnChatMessage(ChatNotices::Disconnected(*FLanguage), mkSystem);
    SetButtonColumn(ButtonColumns::kDisconnect);
    FMessageEdit->clear();
    FMessageEdit->setEnabled(false);
    FUserList->Clear();
    FUserList->setEnabled(false);
    FTray->ShowFrame(1);
    FOnlineEncrypted = false;
    ShowIdentity();
}

void TfrmMain::OnChatRequest(const QString& id)
{
    if (!FRequestGate->Admit())
        return;
    // Taken first: the events below may bring the window up.
    const bool away = IsAway();
    const QString nick = NickOf(FUsers, id);
    const QString line = ChatNotices::RequestFrom(*FLanguage, nick);
    OnChatMessage(line, mkRequest);
    TellAway(away, nick, line);
    OnEvent("Events|Request");
}

void TfrmMain::OnChatPrivate(const QString& id, const QString& text)
{
    const bool away = IsAway();
    const QString nick = NickOf(FUsers, id);
    OnChatMessage(ChatNotices::PrivateFrom(*FLanguage, nick, text), mkPrivate);
    TellAway(away, nick, text);
    OnEvent("Events|Private");
}

bool TfrmMain::IsAway() const
{
    return !isVisible() || !isActiveWindow();
}

// A hidden or inactive window cannot be seen to change; the desktop and the tray say it instead.
void TfrmMain::TellAway(bool away, const QString& nick, const QString& text)
{
    if (!away)
        return;
    if (!isVisible())
        FTray->SetAttention(true);
    if (FNotices && FOptions->GetValue(QStringLiteral("Events|Desktop")).trimmed() != QStringLiteral("0"))
        FNotices->Show(nick, text, [this] { ShowMainForm(); });
}

void TfrmMain::OnChatUserList(TUsers* users)
{
    FUsers = users;
    FUserList->ShowRoster(*users);
}

void TfrmMain::OnChatChangeUserInfo(const QString& id, const QString& avatar, const QString& nick)
{
    if (TUser* user = FUsers ? FUsers->FindById(id) : nullptr) {
        user->Nick = nick;
        user->Avatar = avatar;
    }
    FUserList->ChangeUserInfo(id, avatar, nick);
}

void TfrmMain::OnChatChangeUserStatus(const QString& id, TUserStatus status)
{
    if (TUser* user = FUsers ? FUsers->FindById(id) : nullptr)
        user->Status = status;
    FUserList->ChangeUserStatus(id, status);
}
