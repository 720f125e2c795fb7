#pragma once

#include "TProgramFolders.h"
#include "TSkinPrefetch.h"
#include "TSkinTarget.h"
#include "Types.h"

#include <QElapsedTimer>
#include <QMenu>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string_view>

class QSessionManager;
class TAvatars;
class TCenterPanel;
class TDesktopNotices;
class TDialogFramesX11;
class TClientChat;
class TGalleryHost;
class TfrmSplash;
class THotKeyX11;
class TLanguage;
class TMessageEdit;
class TMyRichEdit;
class TNotifier;
class TOptions;
class TOptionsOpener;
class TRequestGate;
class TSleepCurtain;
class TSoundOutput;
class TTrayIcon;
class TUserListView;
class TUsers;
class TWallPanel;
class TWindowServices;
class TWithdrawalX11;

// The hub of the program: owns the settings, the language table, the avatars, the chat client and
// the views; a skin dresses it; it lives in the tray and is shown on request. The options panel
// reaches it through three small objects it owns, one per role.
class TfrmMain : public QWidget, public TSkinTarget
{
    Q_OBJECT

public:
    using TMessageSink = std::function<void(const QString&)>;

    // Builds the window in FormCreate's order. splash, when given, shows the first skin's progress.
    // sound and messages, when given, replace the audio output and the message box (tests record).
    // firstSkin, from PrefetchFirstSkin, is the skin package already being read.
    TfrmMain(const TProgramFolders& folders, TfrmSplash* splash = nullptr, TSoundOutput* sound = nullptr,
             TMessageSink messages = {}, std::unique_ptr<TSkinPrefetch> firstSkin = {});
    ~TfrmMain() override;
    // Starts reading the skin the settings name, before the window exists: it is the longest step
    // of building the window and needs nothing of it. Nothing when the settings cannot be read.
    static std::unique_ptr<TSkinPrefetch> PrefetchFirstSkin(const TProgramFolders& folders);

    // Saves and releases; afterwards the window handles nothing more. Safe to call twice.
    void Terminate();
    // The same when nobody may be at the screen (a stop signal, the session's end): a failed save
    // goes to standard error instead of a box, and a box already up does not hold the end.
    void TerminateUnattended();
    bool IsTerminated() const { return FTerminated; }
    void ShowMainForm();
    void HideMainForm();
    void ShowControls();
    void OnAppActivate();
    void OnAppDeactivate();
    // Message boxes go here; tests replace the modal box with a recorder.
    void SetMessageSink(TMessageSink sink) { FMessageSink = std::move(sink); }
    // Desktop notices go here; tests replace the session bus with a recorder.
    void SetDesktopNotices(std::unique_ptr<TDesktopNotices> notices);

    // The 17 button handlers; sender is the clicked button or null from a shortcut.
    void OnRequestClick(TCustomImgButton* sender) override;
    void OnIgnoreClick(TCustomImgButton* sender) override;
    void OnPrivateClick(TCustomImgButton* sender) override;
    void OnConnectClick(TCustomImgButton* sender) override;
    void OnDisconnectClick(TCustomImgButton* sender) override;
    void OnSleepClick(TCustomImgButton* sender) override;
    void OnCreateChannelClick(TCustomImgButton* sender) override;
    void OnChangeChannelClick(TCustomImgButton* sender) override;
    void OnDeleteChannelClick(TCustomImgButton* sender) override;
    void OnPostMessageClick(TCustomImgButton* sender) override;
    void OnQuitClick(TCustomImgButton* sender) override;
    void OnOptionsClick(TCustomImgButton* sender) override;
    void OnPluginsClick(TCustomImgButton* sender) override;
    void OnWhisperClick(TCustomImgButton* sender) override;
    void OnShoutClick(TCustomImgButton* sender) override;
    void OnThinkClick(TCustomImgButton* sender) override;
    void OnMinimizeClick(TCustomImgButton* sender) override;
    void OnMessageClick();

    // The chat client's events.
    void OnChatConnecting();
    void OnChatConnect(const QString& address);
    void OnChatDisconnect();
    void OnChatMessage(const QString& text, TMessageKind kind);
    void OnChatRequest(const QString& id);
    void OnChatPrivate(const QString& id, const QString& text);
    void OnChatUserList(TUsers* users);
    void OnChatChangeUserInfo(const QString& id, const QString& avatar, const QString& nick);
    void OnChatChangeUserStatus(const QString& id, TUserStatus status);

    void SaveButtonStates();
    void RestoreButtonStates();
    // The skin's colours reach the views too.
    void LoadSkin(const QString& packageFile);

    // Parts for tests and for the options panel.
    TOptions& Options() { return *FOptions; }
    TClientChat& ClientChat() { return *FClientChat; }
    TLanguage& Language() { return *FLanguage; }
    TMessageEdit* eMessage() const { return FMessageEdit; }
    TMyRichEdit* reMain() const { return FChatView; }
    TUserListView* lbUsers() const { return FUserList; }
    TCenterPanel* pnlCenter() const { return FCenter; }
    TWallPanel* pnlWall() const { return FWall; }
    TSleepCurtain& Curtain() { return *FCurtain; }
    TTrayIcon& Tray() { return *FTray; }
    THotKeyX11* khChat() const { return FHotKey.get(); }
    QMenu& pmPlugins() { return FPluginsMenu; }
    TRequestGate& RequestGate() { return *FRequestGate; }
    TOptionsOpener& OptionsOpener() { return *FOptionsOpener; }
    // Two of the roles the options panel calls back through.
    TWindowServices& Services();
    TGalleryHost& Gallery();
    const QString& CurrentSkin() const { return FCurrentSkin; }

    // TSkinTarget
    QWidget* SkinWindow() override { return this; }
    QWidget* ChatArea() override;
    QWidget* MessageLine() override;
    QWidget* WallPanel() override;
    void SetSplitterWidth(int width) override;
    void SkinPicturesChanged() override;
    QString LanguageText(const QString& key) const override;
    void ShowSkinMessage(const QString& text) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The roles the options panel and its opener call back through.
    class TServices;
    class TGallery;
    class TSkinChange;

    void FormCreate(TfrmSplash* splash);
    void CreateControls();
    void CreateViews();
    void ApplySkinColours();
    static QString ScrollBarStyle(const QColor& track, const QColor& handle, const QColor& hot);
    void ReleaseChatClient();
    void Guarded(const std::function<void()>& command);
    void FromChat(const std::function<void()>& handler);
    void lbUsersDblClick();
    void AddressNick(const QString& nick);
    bool ApplyStartSkin();
    bool ApplyStoredPlace();
    void CreateChatClient();
    void CreateShortcuts();
    void ApplyHotKey();
    void LoadLanguage(const QString& fileName);
    void SetShellTexts();
    void ShowIdentity();
    void WireApplication();
    void SendLineOfKind(TMessageKind kind);
    void SendMacro(int number);
    void SetButtonColumn(std::string_view column);
    void OnEvent(const char* key);
    void SleepFinished(bool asleep);
    bool IsAway() const;
    void TellAway(bool away, const QString& nick, const QString& text);
    void CommitData(QSessionManager& manager);
    void ShowWithdrawn();
    void ShowMessage(const QString& text);
    // Told once a run: every later save fails the same way.
    void ReportSaveFailure(const QString& text);

    TProgramFolders FFolders;
    std::unique_ptr<TOptions> FOptions;
    std::unique_ptr<TLanguage> FLanguage;
    std::unique_ptr<TAvatars> FAvatars;
    std::unique_ptr<TClientChat> FClientChat;
    std::unique_ptr<TSoundOutput> FOwnSound;
    std::unique_ptr<TNotifier> FNotifier;
    std::unique_ptr<TServices> FServices;
    std::unique_ptr<TGallery> FGallery;
    std::unique_ptr<TSkinChange> FSkinChange;
    std::unique_ptr<TOptionsOpener> FOptionsOpener;
    std::unique_ptr<THotKeyX11> FHotKey;
    std::unique_ptr<TDesktopNotices> FNotices;
    std::unique_ptr<TDialogFramesX11> FDialogFrames;
    std::unique_ptr<TWithdrawalX11> FWithdrawal;
    TTrayIcon* FTray = nullptr;
    bool FOnlineEncrypted = false; // logged in over TLS
    TRequestGate* FRequestGate = nullptr;
    TSleepCurtain* FCurtain = nullptr;
    TCenterPanel* FCenter = nullptr;
    TWallPanel* FWall = nullptr;
    TMessageEdit* FMessageEdit = nullptr;
    TMyRichEdit* FChatView = nullptr;
    TUserListView* FUserList = nullptr;
    QMenu FPluginsMenu;
    TUsers* FUsers = nullptr;
    TSoundOutput* FSound = nullptr;
    TMessageSink FMessageSink;
    QString FCurrentSkin;
    QString FHotKeyBusyTold;
    std::array<bool, kSkinButtonCount> FButtonStates{};
    bool FControlsShown = false;
    bool FTerminated = false;
    bool FSaveFailureTold = false;
    bool FUnattended = false;
    bool FPlaceStored = false;
    bool FHidePending = false;
    int FChatDepth = 0;
    QElapsedTimer FShownAt;
};
