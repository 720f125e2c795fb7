// The commands of the skinned buttons, the input line and the keyboard shortcuts.
#include "ButtonColumns.h"
#include "ChatNotices.h"
#include "TCenterPanel.h"
#include "TClientChat.h"
#include "TLanguage.h"
#include "TMessageEdit.h"
#include "TOptions.h"
#include "TOptionsOpener.h"
#include "TSettingsError.h"
#include "TSleepCurtain.h"
#include "TUserListView.h"
#include "TfrmMain.h"

#include <QCursor>
#include <QShortcut>

#include <array>

namespace {
// Places of buttons in SkinButtons, the same index SetButtonColumn and FButtonStates go by. A
// button moved in that array must have its number changed here, or its shortcut asks the state of
// another button. The enum is unscoped so that the values pass as std::size_t without a cast.
enum TButton : std::size_t
{
    btnRequest = 0,
    btnPrivate = 2,
    btnConnect = 3,
    btnDisconnect = 4,
    btnOptions = 11,
    btnShout = 14,
    btnThink = 15,
};
} // namespace

// Runs a command for a button or a shortcut and ends any standard exception in a message box,
// since exceptions must not travel through Qt's event loop. A shortcut that calls a button's
// handler passes here twice; the inner call has already shown the error, so the outer one sees
// none.
void TfrmMain::Guarded(const std::function<void()>& command)
{
    if (FTerminated)
        return;
    // An error stops the command where it happened and is shown; nothing after it runs.
    try {
        command();
    } catch (const TSettingsError& error) {
        ShowMessage(error.Message());
    } catch (const std::exception& error) {
        ShowMessage(QString::fromUtf8(error.what()));
    }
}

// An empty line sends nothing. If SendLine throws, clear() is not reached and the typed text stays
// for another try.
void TfrmMain::SendLineOfKind(TMessageKind kind)
{
    const QString text = FMessageEdit->text();
    if (!text.isEmpty())
        FClientChat->SendLine(kind, text);
    FMessageEdit->clear();
}

void TfrmMain::OnMessageClick()
{
    SendLineOfKind(mkBasic);
}

void TfrmMain::OnWhisperClick(TCustomImgButton*)
{
    Guarded([this] { SendLineOfKind(mkWhisper); });
}

void TfrmMain::OnShoutClick(TCustomImgButton*)
{
    Guarded([this] { SendLineOfKind(mkShout); });
}

void TfrmMain::OnThinkClick(TCustomImgButton*)
{
    Guarded([this] { SendLineOfKind(mkThink); });
}

void TfrmMain::OnRequestClick(TCustomImgButton*)
{
    Guarded([this] {
        const TUserRow* user = FUserList->SelectedUser();
        if (!user)
            return;
        // Copies: the notifications may let a roster frame replace the rows meanwhile.
        const QString nick = user->Nick;
        const QString id = user->Id;
        // Goes through the same path as an incoming message, so the user's own request also sets
        // off the Events|Message notification.
        OnChatMessage(ChatNotices::RequestTo(*FLanguage, nick), mkRequest);
        FClientChat->SendRequest(id);
    });
}

void TfrmMain::OnPrivateClick(TCustomImgButton*)
{
    Guarded([this] {
        const QString text = FMessageEdit->text();
        if (!text.isEmpty()) {
            const TUserRow* user = FUserList->SelectedUser();
            // With text typed but nobody selected, the return skips the clear() below, so the text
            // is still there once a user is picked.
            if (!user)
                return;
            // Copied for the same reason as in OnRequestClick: the row may be gone after
            // OnChatMessage.
            const QString nick = user->Nick;
            const QString id = user->Id;
            OnChatMessage(ChatNotices::PrivateTo(*FLanguage, nick, text), mkPrivate);
            FClientChat->SendPrivate(id, text);
        }
        FMessageEdit->clear();
    });
}

void TfrmMain::OnConnectClick(TCustomImgButton*)
{
    Guarded([this] { FClientChat->Connect(); });
}

void TfrmMain::OnDisconnectClick(TCustomImgButton*)
{
    Guarded([this] { FClientChat->Disconnect(); });
}

void TfrmMain::OnSleepClick(TCustomImgButton*)
{
    Guarded([this] { FCurtain->Toggle(FCenter->height()); });
}

// Tells the server usSleep or usNormal according to the state the curtain ended in; after
// termination nothing is sent.
void TfrmMain::SleepFinished(bool asleep)
{
    if (!FTerminated)
        FClientChat->SendStatus(asleep ? usSleep : usNormal);
}

void TfrmMain::OnQuitClick(TCustomImgButton*)
{
    Terminate();
}

void TfrmMain::OnOptionsClick(TCustomImgButton*)
{
    Guarded([this] { FOptionsOpener->OnOptionsClick(); });
}

void TfrmMain::OnPluginsClick(TCustomImgButton*)
{
    if (!FTerminated)
        FPluginsMenu.popup(QCursor::pos());
}

void TfrmMain::OnMinimizeClick(TCustomImgButton*)
{
    if (FTerminated)
        return;
    FShownAt.invalidate();
    // The flag is added to the present state, so a maximized window is still maximized when it
    // comes back.
    setWindowState(windowState() | Qt::WindowMinimized);
}

// Channels, ignoring and posting have no server side yet; the buttons exist and do nothing.
void TfrmMain::OnIgnoreClick(TCustomImgButton*) {}
void TfrmMain::OnCreateChannelClick(TCustomImgButton*) {}
void TfrmMain::OnChangeChannelClick(TCustomImgButton*) {}
void TfrmMain::OnDeleteChannelClick(TCustomImgButton*) {}
void TfrmMain::OnPostMessageClick(TCustomImgButton*) {}

void TfrmMain::lbUsersDblClick()
{
    if (const TUserRow* user = FUserList->SelectedUser())
        AddressNick(user->Nick);
}

// Rebuilds the input line from the nick and the text already typed, then puts the cursor at its
// end without selecting, so typing goes on after the nick.
void TfrmMain::AddressNick(const QString& nick)
{
    if (FTerminated)
        return;
    FMessageEdit->setFocus();
    FMessageEdit->setText(TUserListView::AddressedText(nick, FMessageEdit->text()));
    FMessageEdit->end(false);
}

// Keeps each button's state by index for RestoreButtonStates. A restore writes back whatever the
// last save held, so the two belong in pairs, save first.
void TfrmMain::SaveButtonStates()
{
    for (std::size_t i = 0; i < SkinButtons.size(); ++i)
        FButtonStates[i] = SkinButtons[i]->ButtonEnabled();
}

void TfrmMain::RestoreButtonStates()
{
    for (std::size_t i = 0; i < SkinButtons.size(); ++i)
        SkinButtons[i]->SetEnabled(FButtonStates[i]);
}

// Applies one character per button, by index: '1' turns it on, '-' leaves it as it is, anything
// else turns it off. With "1-0", button 0 goes on, 1 is untouched, 2 goes off, and those from 3 up
// keep their state because the column has ended. Characters beyond the last button are ignored.
void TfrmMain::SetButtonColumn(std::string_view column)
{
    for (std::size_t i = 0; i < SkinButtons.size() && i < column.size(); ++i)
        if (column[i] != '-')
            SkinButtons[i]->SetEnabled(column[i] == '1');
}

// Sends a stored text without touching what is being typed. The input line is enabled on connect
// and disabled on disconnect, so its state serves here as the sign of being online; an empty macro
// sends nothing.
void TfrmMain::SendMacro(int number)
{
    const QString text = FOptions->GetValue(QStringLiteral("Messages|Macro%1").arg(number));
    if (FMessageEdit->isEnabled() && !text.isEmpty())
        FClientChat->SendLine(mkBasic, text);
}

void TfrmMain::CreateShortcuts()
{
    // A shortcut acts as its button would: only while that button is on.
    const auto bindKeys = [this](QKeySequence keys, std::function<void()> action) {
        // The window owns the shortcut, and by Qt's default it fires only while that window is
        // active.
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [this, action] { Guarded(action); });
    };
    const auto bind = [bindKeys](int key, std::function<void()> action) {
        bindKeys(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(key)), std::move(action));
    };
    // The button's state is read when the keys are pressed, not when the shortcut is made. The
    // handlers ignore their sender, so nullptr will do.
    const auto whenOn = [this](std::size_t button, void (TfrmMain::*handler)(TCustomImgButton*)) {
        return [this, button, handler] {
            if (SkinButtons[button]->ButtonEnabled())
                (this->*handler)(nullptr);
        };
    };
    bind(Qt::Key_A, whenOn(btnRequest, &TfrmMain::OnRequestClick));
    bind(Qt::Key_S, whenOn(btnPrivate, &TfrmMain::OnPrivateClick));
    bind(Qt::Key_G, whenOn(btnShout, &TfrmMain::OnShoutClick));
    bind(Qt::Key_H, whenOn(btnThink, &TfrmMain::OnThinkClick));
    // A plain line has no button in the list above, so the input line's own state decides.
    bind(Qt::Key_F, [this] {
        if (FMessageEdit->isEnabled())
            OnMessageClick();
    });
    // Macro 1 is on Ctrl+1 and so on to 9; for 10 the remainder is 0, which puts Macro10 on
    // Ctrl+0.
    for (int number = 1; number <= 10; ++number)
        bind(Qt::Key_0 + number % 10, [this, number] { SendMacro(number); });

    // Beside the fixed Ctrl+letter ones; Shift keeps them off Ctrl+C and Ctrl+D, and the input line
    // has no use for Ctrl+O or Ctrl+Q.
    bindKeys(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), whenOn(btnConnect, &TfrmMain::OnConnectClick));
    bindKeys(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D),
             whenOn(btnDisconnect, &TfrmMain::OnDisconnectClick));
    bindKeys(QKeySequence(Qt::CTRL | Qt::Key_O), whenOn(btnOptions, &TfrmMain::OnOptionsClick));
    bindKeys(QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { OnQuitClick(nullptr); });
    // Escape closes an open panel as a second click on its button does; it opens none.
    bindKeys(QKeySequence(Qt::Key_Escape), [this] {
        if (FOptionsOpener->OptionsPanel() && SkinButtons[btnOptions]->ButtonEnabled())
            OnOptionsClick(nullptr);
    });
}
