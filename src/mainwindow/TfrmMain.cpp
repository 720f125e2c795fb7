/*
 * Builds the main window, ties settings, skin, tray, views and chat client together, and takes
 * them down again. FormCreate sets the order: settings, controls, skin, views, then client and
 * application hooks; if no skin loads, it stops at Terminate and the later parts stay null.
 * Closing the window, the tray's exit and the session's end meet in Terminate, where FTerminated
 * turns away later calls. Showing runs through ShowMainForm and ShowWithdrawn, hiding through
 * HideMainForm, while changeEvent uses FHidePending and FShownAt to tell a real minimise from a
 * state the window manager restored.
 */
#include "TfrmMain.h"

#include "Artwork.h"
#include "ButtonColumns.h"
#include "HotKeyValue.h"
#include "SkinFolders.h"
#include "TAvatars.h"
#include "TCenterPanel.h"
#include "TClientChat.h"
#include "TDBusNotices.h"
#include "TDialogFramesX11.h"
#include "THotKeyX11.h"
#include "TLanguage.h"
#include "TLazySoundOutput.h"
#include "TMessageEdit.h"
#include "TMyRichEdit.h"
#include "TNotifier.h"
#include "TOptions.h"
#include "TOptionsOpener.h"
#include "TRequestGate.h"
#include "TSettingsError.h"
#include "TSleepCurtain.h"
#include "TSplitterBar.h"
#include "TTrayIcon.h"
#include "TUserDelegate.h"
#include "TUserListView.h"
#include "TWallPanel.h"
#include "TWithdrawalX11.h"
#include "TfrmMainGallery.h"
#include "TfrmMainServices.h"
#include "TfrmMainSkinChange.h"
#include "TfrmSplash.h"
#include "TfrmTrustCertificate.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSessionManager>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <utility>

namespace {
constexpr int kDefaultUserListWidth = 150;
constexpr int kReshowGraceMs = 1000;

void Fill(QWidget* panel, QWidget* child)
{
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}
} // namespace

TfrmMain::TfrmMain(const TProgramFolders& folders, TfrmSplash* splash, TSoundOutput* sound,
                   TMessageSink messages, std::unique_ptr<TSkinPrefetch> firstSkin)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      TSkinTarget(folders.ShippedDir(), folders.UserDir()), FFolders(folders), FSound(sound),
      FMessageSink(std::move(messages))
{
    AdoptPrefetch(std::move(firstSkin));
    Outline.Prepare(*this);
    setWindowTitle(QStringLiteral("Quillo2000"));
    setWindowIcon(Artwork::ProgramIcon());
    QFont form(QStringLiteral("MS Sans Serif"));
    form.setPixelSize(11);
    setFont(form);
    resize(588, 422);
    // The default sink is a modal box with its own event loop, so timers and signals are still
    // handled while a caller waits for it to return.
    if (!FMessageSink)
        FMessageSink = [this](const QString& text) {
            QMessageBox::information(this, QStringLiteral("Quillo 2000"), text);
        };
    // Before FormCreate: a skin that fails already shows a message box.
    FDialogFrames = std::make_unique<TDialogFramesX11>();
    FormCreate(splash);
}

TfrmMain::~TfrmMain()
{
    // Returns at once if the window was terminated before; otherwise the settings are saved here,
    // while the options and controls still exist.
    Terminate();
    FOptionsOpener.reset();
    // Terminate leaves the client allocated when it runs inside one of the client's own events;
    // this frees it.
    FClientChat.reset();
    // The views hold references to the settings, the language table and the gallery, which go
    // before the window's children would.
    delete std::exchange(FUserList, nullptr);
    delete std::exchange(FChatView, nullptr);
    FNotifier.reset();
}

std::unique_ptr<TSkinPrefetch> TfrmMain::PrefetchFirstSkin(const TProgramFolders& folders)
{
    TOptions options(folders.SettingsSource());
    try {
        options.Load();
    } catch (const std::exception&) {
        return {}; // FormCreate reads them again and says what is wrong
    }
    return StartPrefetch(SkinsFolders(folders.ShippedDir(), folders.UserDir()),
                         options.GetValue(QStringLiteral("Skins|Skin")));
}

void TfrmMain::FormCreate(TfrmSplash* splash)
{
    FControlsShown = false;
    if (const QString refused = FFolders.PrepareSettings(); !refused.isEmpty())
        ReportSaveFailure(refused);
    // The object is made for SettingsFile() but filled from SettingsSource(), so the two paths may
    // differ. A failed load is reported and building goes on.
    FOptions = std::make_unique<TOptions>(FFolders.SettingsFile());
    try {
        FOptions->Load(FFolders.SettingsSource());
    } catch (const std::exception& error) {
        FMessageSink(QString::fromStdString(error.what()));
    }
    // The package is read meanwhile on a worker, unless the program began that already; LoadSkin
    // below still applies it in its place.
    PrefetchSkin(FOptions->GetValue(QStringLiteral("Skins|Skin")));
    // The buttons must exist before CreateControls, which gives each one its cursor and hint.
    for (TImgButton*& button : SkinButtons)
        button = new TImgButton(this);
    CreateControls();
    FPlaceStored = ApplyStoredPlace();
    if (splash)
        connect(&SkinProgress, &TSkinProgress::SkinTotalPercentDone, splash, &TfrmSplash::ShowProgress);
    TSkinTarget::LoadFonts();
    FCurrentSkin = FOptions->GetValue(QStringLiteral("Skins|Skin"));
    const bool applied = ApplyStartSkin();
    // Later skins, from the options panel, light nothing.
    SkinProgress.disconnect();
    // Leaving here means no views, language table, notifier or chat client were made. Code that
    // can run afterwards has to test FTerminated before using them.
    if (!applied) {
        Terminate();
        return;
    }
    // Done after the skin, so rect() is the size the window has by then. With a free area of
    // 1920x1040 at the origin and a 588x422 window, the centres are (959,519) and (293,210), and
    // the window moves to (666,309).
    if (!FPlaceStored && screen())
        move(screen()->availableGeometry().center() - rect().center());
    FAvatars = std::make_unique<TAvatars>(ProgramDir() + QStringLiteral("/avatars"));
    SetButtonColumn(ButtonColumns::kStart);
    CreateViews();
    // The tray reacts to clicks only from here, when the skin and the views are in place.
    FTray->Enable();
    CreateChatClient();
    WireApplication();
}

void TfrmMain::CreateControls()
{
    // The order follows the constructors: the curtain takes the wall, and the options opener takes
    // the three role objects, so those come first.
    FCenter = new TCenterPanel(SplitterPicture, this);
    FWall = new TWallPanel(WallPicture, this);
    // Starts with no area, so the wall covers nothing of the chat yet.
    FWall->setGeometry(0, 0, 0, 0);
    FMessageEdit = new TMessageEdit(this);
    FCurtain = new TSleepCurtain(*FWall, this);
    FTray = new TTrayIcon(this);
    FRequestGate = new TRequestGate(6000, this);
    FServices = std::make_unique<TServices>(*this);
    FGallery = std::make_unique<TGallery>(*this);
    FSkinChange = std::make_unique<TSkinChange>(*this);
    FOptionsOpener = std::make_unique<TOptionsOpener>(*FServices, *FGallery, *FSkinChange);

    connect(FMessageEdit, &TMessageEdit::EnterPressed, this,
            [this] { Guarded([this] { OnMessageClick(); }); });
    connect(FMessageEdit, &TMessageEdit::ShiftEnterReleased, this, &TfrmMain::lbUsersDblClick);
    // FUserList is still null at this point. The lambdas read the member when a key arrives, so
    // they see the list that CreateViews makes later.
    connect(FMessageEdit, &TMessageEdit::ShiftUpReleased, this, [this] { FUserList->SelectPrevious(); });
    connect(FMessageEdit, &TMessageEdit::ShiftDownReleased, this, [this] { FUserList->SelectNext(); });
    // While the curtain rises, the list and splitter are painted immediately with repaint() rather
    // than queued, so that each step shows what it uncovers.
    connect(FCurtain, &TSleepCurtain::Stepped, this, [this](int, bool lowering) {
        if (!lowering) {
            FUserList->repaint();
            FCenter->sSplitter()->repaint();
        }
    });
    connect(FCurtain, &TSleepCurtain::Finished, this, &TfrmMain::SleepFinished);
    connect(FTray, &TTrayIcon::Clicked, this, &TfrmMain::ShowMainForm);
    connect(FTray, &TTrayIcon::ExitChosen, this, &TfrmMain::Terminate);

    Cursors.Use(this, crArrow);
    Cursors.Use(FMessageEdit, crIBeam);
    Cursors.Use(FCenter->sSplitter(), crHSplit);
    for (TImgButton* button : SkinButtons) {
        Cursors.Use(button, crHandPoint);
        Hint.Attach(button);
    }
}

void TfrmMain::CreateViews()
{
    FChatView = new TMyRichEdit(*FOptions, FCenter->pnlMain());
    Fill(FCenter->pnlMain(), FChatView);
    Cursors.Use(FChatView->viewport(), crArrow);
    FLanguage = std::make_unique<TLanguage>(ProgramDir() + QStringLiteral("/Language"));
    // The setting holds the name without its extension: "English" would load "English.lng".
    LoadLanguage(FOptions->GetValue(QStringLiteral("Chat|Language")) + QStringLiteral(".lng"));
    TSkinTarget::SetLanguage();
    // Takes the language table and the avatars by reference, so both must exist first; FormCreate
    // makes FAvatars just before calling CreateViews.
    FUserList = new TUserListView(*FLanguage, *FAvatars, FCenter->pnlRight());
    Fill(FCenter->pnlRight(), FUserList);
    FUserList->setEnabled(false);
    Cursors.Use(FUserList->viewport(), crHandPoint);
    // The start skin was loaded before the views existed, so its colours are applied to them here.
    ApplySkinColours();
    SetShellTexts();
    connect(FUserList, &TUserListView::Entered, this, [this] { OnEvent("Events|Enter"); });
    connect(FUserList, &TUserListView::NickChosen, this, &TfrmMain::AddressNick);
    // An output given to the constructor is used and stays the caller's. Otherwise FOwnSound owns
    // one and FSound only points to it; the module may lie beside the executable, at a path
    // relative to it, or in a directory fixed at build time.
    if (!FSound) {
        FOwnSound = std::make_unique<TLazySoundOutput>(
            ProgramDir(),
            QStringList{
                QApplication::applicationDirPath(),
                QDir(QApplication::applicationDirPath()).filePath(QStringLiteral(QUILLO_MODULE_FROM_PROGRAM)),
                QStringLiteral(QUILLO_SOUND_MODULE_DIR)});
        FSound = FOwnSound.get();
    }
    FNotifier = std::make_unique<TNotifier>(*FSound, [this] { ShowMainForm(); });
}

// Reads the stored position and list width, and returns whether the position was usable. Empty or
// non-numeric text fails toInt. A position needs both numbers: Left "40" with an empty Top moves
// nothing and returns false, and FormCreate centres the window. The list width is judged
// separately and falls back to 150.
bool TfrmMain::ApplyStoredPlace()
{
    bool leftOk = false;
    bool topOk = false;
    bool widthOk = false;
    const int left = FOptions->GetValue(QStringLiteral("Main|Left")).trimmed().toInt(&leftOk);
    const int top = FOptions->GetValue(QStringLiteral("Main|Top")).trimmed().toInt(&topOk);
    const int width = FOptions->GetValue(QStringLiteral("Main|Splitter")).trimmed().toInt(&widthOk);
    FCenter->SetRightWidth(widthOk ? width : kDefaultUserListWidth);
    if (leftOk && topOk)
        move(left, top);
    return leftOk && topOk;
}

// Tries the stored skin, then default.qsk, and returns false when neither loads. The upper-case
// comparison keeps a failed default from being tried twice: "Default.qsk" goes straight to the
// last message. A successful fallback also rewrites the setting, so the next save keeps the
// default skin.
bool TfrmMain::ApplyStartSkin()
{
    const QString first = FCurrentSkin;
    try {
        LoadSkin(first);
        return true;
    } catch (const std::exception&) {
    }
    if (first.toUpper() != QStringLiteral("DEFAULT.QSK")) {
        ShowMessage(QStringLiteral("Ошибка загрузки шкуры ") + first +
                    QStringLiteral(".\r\nПопытка загрузить кожу по умолчанию."));
        try {
            LoadSkin(QStringLiteral("default.qsk"));
            FCurrentSkin = QStringLiteral("default.qsk");
            FOptions->SetValue(QStringLiteral("Skins|Skin"), FCurrentSkin);
            return true;
        } catch (const std::exception&) {
        }
    }
    ShowMessage(QStringLiteral("Ошибка загрузки шкуры ") + first + QStringLiteral("."));
    return false;
}

void TfrmMain::CreateChatClient()
{
    FClientChat = std::make_unique<TClientChat>();
    FClientChat->Options = FOptions.get();
    // A child of the window, so it outlives the client, which never reaches it while being torn down.
    FClientChat->CertificatePrompt = new TfrmTrustCertificate(this);
    TClientChat* chat = FClientChat.get();
    // The handlers go through FromChat instead of being connected directly. Several of these
    // lambdas capture the signal's arguments by reference, so FromChat must run them before it
    // returns.
    connect(chat, &TClientChat::OnConnecting, this, [this] { FromChat([this] { OnChatConnecting(); }); });
    connect(chat, &TClientChat::OnConnect, this,
            [this](TClientChat*, const QString& address) { FromChat([&] { OnChatConnect(address); }); });
    connect(chat, &TClientChat::OnDisconnect, this, [this] { FromChat([this] { OnChatDisconnect(); }); });
    connect(chat, &TClientChat::OnMessage, this,
            [this](TClientChat*, const QString& text, TMessageKind kind) {
                FromChat([&] { OnChatMessage(text, kind); });
            });
    connect(chat, &TClientChat::OnRequest, this,
            [this](TClientChat*, const QString& id) { FromChat([&] { OnChatRequest(id); }); });
    connect(chat, &TClientChat::OnPrivate, this,
            [this](TClientChat*, const QString& id, const QString& text) {
                FromChat([&] { OnChatPrivate(id, text); });
            });
    connect(chat, &TClientChat::OnUserList, this,
            [this](TClientChat*, TUsers* users) { FromChat([&] { OnChatUserList(users); }); });
    connect(chat, &TClientChat::OnChangeUserInfo, this,
            [this](TClientChat*, const QString& id, const QString& avatar, const QString& nick) {
                FromChat([&] { OnChatChangeUserInfo(id, avatar, nick); });
            });
    connect(chat, &TClientChat::OnChangeUserStatus, this,
            [this](TClientChat*, const QString& id, TUserStatus status) {
                FromChat([&] { OnChatChangeUserStatus(id, status); });
            });
}

void TfrmMain::WireApplication()
{
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            OnAppActivate();
        else if (state == Qt::ApplicationInactive)
            OnAppDeactivate();
    });
    connect(qApp, &QGuiApplication::commitDataRequest, this, &TfrmMain::CommitData);
    // An ordinary Terminate ends in quit(), so this signal follows it too and finds FTerminated
    // already set.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &TfrmMain::TerminateUnattended);
    ApplyHotKey();
    if (!FNotices)
        FNotices = std::make_unique<TDBusNotices>();
    // Until this exists, ShowMainForm shows the window directly without waiting.
    FWithdrawal = std::make_unique<TWithdrawalX11>(*this);
    CreateShortcuts();
}

void TfrmMain::SetDesktopNotices(std::unique_ptr<TDesktopNotices> notices)
{
    FNotices = std::move(notices);
}

TWindowServices& TfrmMain::Services()
{
    return *FServices;
}

TGalleryHost& TfrmMain::Gallery()
{
    return *FGallery;
}

void TfrmMain::ApplyHotKey()
{
    FHotKey.reset(); // the old grab goes first, so setting the same key again takes it back
    const QString text = FOptions->GetValue(QStringLiteral("Chat|HotKey"));
    FHotKey = std::make_unique<THotKeyX11>(HotKeyFromText(text));
    // The connection belongs to this hot key object and goes with it, so applying a key again does
    // not show the window twice.
    connect(FHotKey.get(), &THotKeyX11::KeyDown, this, &TfrmMain::ShowMainForm);
    // Said once for each combination, after start-up has finished: the window may still be hidden.
    if (!FHotKey->HeldByOther() || FHotKeyBusyTold == text)
        return;
    // Only the latest refused text is remembered. Applying the same taken key again is silent, but
    // going from one taken key to another and back tells about the first one again.
    FHotKeyBusyTold = text;
    const QString message =
        FLanguage->GetText(QStringLiteral("msg_hotkeybusy")).replace(QStringLiteral("%key"), text);
    // The text is captured by value and FTerminated tested again, because the window may have
    // ended before this turn comes.
    QTimer::singleShot(0, this, [this, message] {
        if (!FTerminated)
            FMessageSink(message);
    });
}

// The null tests are needed because FormCreate can call this before the later parts exist.
void TfrmMain::Terminate()
{
    if (FTerminated)
        return;
    // Set before anything else: a box about a failed save runs an event loop, and a close or exit
    // arriving there must not start the shutdown again.
    FTerminated = true;
    if (FCurtain)
        FCurtain->Abort();
    // Released before the settings are saved and the window hidden, so no chat event reaches a
    // window that is being taken down.
    ReleaseChatClient();
    if (FOptionsOpener)
        FOptionsOpener->DestroyPanel();
    if (FCenter) {
        FOptions->SetValue(QStringLiteral("Main|Splitter"), QString::number(FCenter->RightWidth()));
        FOptions->SetValue(QStringLiteral("Main|Left"), QString::number(x()));
        FOptions->SetValue(QStringLiteral("Main|Top"), QString::number(y()));
    }
    // A failed save is reported, and the release below still goes on.
    try {
        FOptions->Save();
    } catch (const std::exception& error) {
        ReportSaveFailure(QString::fromStdString(error.what()));
    }
    TSkinTarget::UnLoadFonts();
    TSkinTarget::UnLoadRegions();
    FHotKey.reset();
    // Its destructor cancels a show still waiting for the window manager, so the window cannot
    // return after hide().
    FWithdrawal.reset();
    if (FTray)
        FTray->Hide();
    hide();
    QCoreApplication::quit();
}

void TfrmMain::TerminateUnattended()
{
    // Set before Terminate, so a save that fails inside it is already known to be unattended.
    FUnattended = true;
    // Ending every event loop closes a box that an earlier Terminate still waits on.
    if (FTerminated)
        QCoreApplication::quit();
    else
        Terminate();
}

void TfrmMain::ReleaseChatClient()
{
    if (!FClientChat)
        return;
    // Cut first, so closing the connection does not call back into this window's handlers. In the
    // branch that only disconnects, FClientChat stays non-null until the destructor, so a non-null
    // client does not mean the window is still running.
    disconnect(FClientChat.get(), nullptr, this, nullptr);
    // Inside one of its own events the client is still on the stack: close now, free at the end.
    if (FChatDepth > 0)
        FClientChat->Disconnect();
    else
        FClientChat.reset();
}

void TfrmMain::CommitData(QSessionManager&)
{
    TerminateUnattended();
}

void TfrmMain::ShowControls()
{
    if (FControlsShown)
        return;
    FControlsShown = true;
}

void TfrmMain::ShowMainForm()
{
    if (FTerminated)
        return;
    // Calls off a hide that changeEvent has queued but not yet run; otherwise the window could
    // vanish just after being asked for.
    FHidePending = false;
    if (FWithdrawal)
        FWithdrawal->WhenWithdrawn([this] { ShowWithdrawn(); });
    else
        ShowWithdrawn();
}

void TfrmMain::ShowWithdrawn()
{
    // Tested again because the wait for the window manager may end long after ShowMainForm's own
    // test.
    if (FTerminated)
        return;
    // Started before show(), so state changes that showing brings about fall within the grace
    // period changeEvent checks.
    FShownAt.start();
    FTray->SetAttention(false);
    // Only the minimised bit is cleared and other state bits are kept; without this the window
    // could come back iconic.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    if (FMessageEdit->isEnabled())
        FMessageEdit->setFocus();
}

void TfrmMain::HideMainForm()
{
    // A show still waiting for withdrawal would otherwise bring the window back after this hide.
    if (FWithdrawal)
        FWithdrawal->Cancel();
    hide();
}

void TfrmMain::OnAppActivate()
{
    // FTerminated is tested first, and the client before the curtain: the client is made later, so
    // once it exists FCurtain does too. During sleep, focus changes send no status.
    if (!FTerminated && FClientChat && !FCurtain->IsAsleep())
        FClientChat->SendStatus(usNormal);
}

void TfrmMain::OnAppDeactivate()
{
    if (!FTerminated && FClientChat && !FCurtain->IsAsleep())
        FClientChat->SendStatus(usGrayed);
}

void TfrmMain::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PaintBackground(p);
}

// The window has no frame to drag. startSystemMove hands the drag to the window system, so no move
// or release handler is needed.
void TfrmMain::mousePressEvent(QMouseEvent* event)
{
    // A press a child ignored (a right click in the chat view) travels up here too; dragging then
    // would kill the child's menu, so only presses on the window's own surface move it.
    if (childAt(event->position().toPoint()) == nullptr && windowHandle())
        windowHandle()->startSystemMove();
    event->accept();
}

void TfrmMain::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A pending hide ends the method here, so repeated state events do not queue a second one.
    if (event->type() != QEvent::WindowStateChange || !isMinimized() || FHidePending)
        return;
    // A window manager may hand a re-shown window its old iconic state back; that is no minimise.
    if (FShownAt.isValid() && FShownAt.elapsed() < kReshowGraceMs) {
        // With the 1000 ms grace, a minimised state 400 ms after showing is undone on the next
        // turn, while one at 1500 ms goes on to hide the window. A user's own minimise within that
        // first second is undone as well.
        QTimer::singleShot(0, this, [this] { setWindowState(windowState() & ~Qt::WindowMinimized); });
        return;
    }
    // Hiding inside the state change confuses some window managers; do it on the next turn.
    FHidePending = true;
    QTimer::singleShot(0, this, [this] {
        // ShowMainForm may have cleared the flag before this turn; the window then stays.
        if (FHidePending && isMinimized()) {
            FHidePending = false;
            HideMainForm();
        }
    });
}

// Closing ends the program; minimising is what hides the window and leaves the tray icon.
void TfrmMain::closeEvent(QCloseEvent* event)
{
    event->accept();
    Terminate();
}
