/*
 * Runs the main window against a loopback peer in the same process that plays the server, and
 * checks both the bytes the window sends and what it shows. The fixture takes a hidden window
 * through connect, login, welcome and a list of two users before a test body starts. Tests then
 * call handlers or press keys and match frames at the peer, or send raw frames and pump the event
 * loop until the window reacts. The TLS test stands apart, with its own window and a peer that
 * presents a certificate.
 */
#include "ButtonColumns.h"
#include "Codec.h"
#include "Cp1251Text.h"
#include "Frames.h"
#include "Printers.h"
#include "SeparatorBytes.h"
#include "TCenterPanel.h"
#include "TClientChat.h"
#include "TDesktopNotices.h"
#include "TLanguage.h"
#include "TLoopbackPeer.h"
#include "TMessageEdit.h"
#include "TMyRichEdit.h"
#include "TOptions.h"
#include "TOptionsOpener.h"
#include "TRecordingSound.h"
#include "TRequestGate.h"
#include "TSleepCurtain.h"
#include "TTlsPeer.h"
#include "TTrayIcon.h"
#include "TUserListView.h"
#include "TWallPanel.h"
#include "TestProgramFolder.h"
#include "TfrmMain.h"
#include "TfrmTrustCertificate.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {
QByteArray Bytes(const std::string& frame)
{
    return QByteArray::fromStdString(frame);
}

// The layout is one class byte, one code byte, the body, then a closing Us. Frame(3, 1, "welcome")
// is the bytes 3 and 1, the seven letters and Us. The body is added as it is, so any Gs or Rs
// inside it must be placed by the caller.
QByteArray Frame(char frameClass, char code, const QByteArray& body)
{
    return QByteArray(1, frameClass) + QByteArray(1, code) + body + Us;
}

// Records are parted by Rs and their fields by Gs. The first field is the name and the second the
// id by which later frames refer to the user: a request frame carrying "2" is shown as coming from
// Bob, and a request to Ann is sent with "1".
QByteArray UserList()
{
    return Frame(4, 9,
                 "Ann" + Gs + "1" + Gs + "bear" + Gs + "o" + Rs + "Bob" + Gs + "2" + Gs + "cat" + Gs + "a");
}

// Both events go straight to the widget and are handled before the call returns, so neither focus
// nor an active window is needed. Window shortcuts are not looked up on this path; the shortcut
// tests use QTest::keyClick for that reason.
void Key(QWidget& widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(&widget, &release);
}

// Sockets and timers advance only while events are processed, so a plain loop on the condition
// would never end. If the condition already holds, no events are handled at all. It is tested once
// more after the loop, so a change that arrives in the last round before the deadline still
// counts.
bool WaitUntil(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(TLoopbackPeer::kTimeoutMs);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return condition();
}
} // namespace

// One window connected to a loopback peer that plays the server.
class TfrmMainChatTest : public testing::Test
{
protected:
    // Each step waits for the one before it: the port must be set before connecting, the login is
    // matched before the welcome is sent, and the input becoming enabled shows that the welcome
    // was handled. Matching the login here also lets tests expect Unread() to be empty at their
    // start. A failed ASSERT keeps the test body from running.
    void SetUp() override
    {
        Main = std::make_unique<TfrmMain>(Folder.Path(), nullptr, &Sound,
                                          [this](const QString& text) { Messages << text; });
        Main->ClientChat().Port = Peer.Port();
        Main->OnConnectClick(nullptr);
        ASSERT_TRUE(Peer.WaitForClient());
        ASSERT_TRUE(Peer.WaitFor(Bytes(BuildLogin("Tester", "bear", "hello all", "bye all"))));
        Peer.Send(Frame(3, 1, "welcome"));
        ASSERT_TRUE(WaitUntil([this] { return Main->eMessage()->isEnabled(); }));
        Peer.Send(UserList());
        ASSERT_TRUE(WaitUntil([this] { return Main->lbUsers()->model()->rowCount() == 2; }));
    }

    // Index 0 is the latest line and higher indexes go back in time, so after connecting
    // LineText(1) is still "Connecting...".
    QString Newest() const { return Main->reMain()->LineText(0); }
    void Type(const QString& text) { Main->eMessage()->setText(text); }

    TestProgramFolder Folder;
    TRecordingSound Sound;
    QStringList Messages;
    TLoopbackPeer Peer;
    // Declared last so that it is destroyed first: the window holds a pointer to Sound, a callback
    // that writes to Messages and a connection to Peer, and these must outlive it.
    std::unique_ptr<TfrmMain> Main;
};

TEST_F(TfrmMainChatTest, ConnectSwitchesButtonsInputListAndTray)
{
    // One character per button in the order of SkinButtons. Online, index 3 is the single button
    // that is off; after a disconnect it is on again, as the test of the close order shows.
    std::string flags;
    for (const TImgButton* button : Main->SkinButtons)
        flags += button->ButtonEnabled() ? '1' : '0';
    EXPECT_EQ(flags, "11101111111111111");
    EXPECT_TRUE(Main->lbUsers()->isEnabled());
    // Frame 0 is the connected picture and frame 1 the disconnected one; a tray still animating
    // would mean the connecting phase had not ended.
    EXPECT_EQ(Main->Tray().Frame(), 0);
    EXPECT_FALSE(Main->Tray().IsAnimating());
    EXPECT_EQ(Newest(), QStringLiteral("Connected to 127.0.0.1"));
    EXPECT_EQ(Main->reMain()->LineText(1), QStringLiteral("Connecting..."));
}

TEST_F(TfrmMainChatTest, EnterSendsABasicLineOnlyWhenThereIsText)
{
    // Counted before either Enter, so that a line echoed locally by the first or the second one
    // would show up in the comparison below.
    const int lines = Main->reMain()->LineCount();
    Key(*Main->eMessage(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    Type(QStringLiteral("привет"));
    Key(*Main->eMessage(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_TRUE(Main->eMessage()->text().isEmpty());
    // The text travels in code page 1251, one byte per letter, so the six letters take six bytes
    // and not the twelve of UTF-8. A basic line also carries the font string, which the other
    // kinds send empty.
    ASSERT_TRUE(Peer.WaitFor(
        Bytes(BuildLine(mkBasic, "Arial|16777215|10|", "Tester", ToCp1251(QStringLiteral("привет"))))));
    // Nothing is shown until the server sends the line back; the empty Enter sent nothing at all.
    EXPECT_EQ(Main->reMain()->LineCount(), lines);
    EXPECT_EQ(Peer.Unread(), QByteArray());
}

TEST_F(TfrmMainChatTest, WhisperShoutThinkSendTheirKinds)
{
    // Pairs each handler with the kind it has to put on the wire, so one loop covers the three
    // buttons. The handlers are called with a null sender and therefore must not depend on which
    // button was pressed.
    struct Case
    {
        void (TfrmMain::*Handler)(TCustomImgButton*);
        TMessageKind Kind;
    };
    const Case cases[] = {{&TfrmMain::OnWhisperClick, mkWhisper},
                          {&TfrmMain::OnShoutClick, mkShout},
                          {&TfrmMain::OnThinkClick, mkThink}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Kind));
        Type(QStringLiteral("words"));
        (Main.get()->*c.Handler)(nullptr);
        EXPECT_TRUE(Main->eMessage()->text().isEmpty());
        EXPECT_TRUE(Peer.WaitFor(Bytes(BuildLine(c.Kind, "", "Tester", "words"))));
    }
}

TEST_F(TfrmMainChatTest, RequestAndPrivateEchoThenSend)
{
    // With no user selected there is no id to send to, so the click has to leave the connection
    // untouched.
    Main->OnRequestClick(nullptr);
    EXPECT_TRUE(Peer.Unread().isEmpty()) << "nothing selected yet";

    Main->lbUsers()->SelectIndex(0);
    Main->OnRequestClick(nullptr);
    // The echo uses the name from the list, while the frame below carries the id "1". Unlike a
    // basic line, a request and a private message are shown at once, without waiting for the
    // server.
    EXPECT_EQ(Newest(), QStringLiteral("You sent a request to Ann"));
    EXPECT_TRUE(Peer.WaitFor(Bytes(BuildRequest("1"))));

    // A user is selected by now, so the empty input is the one thing that can stop this private
    // message.
    const int lines = Main->reMain()->LineCount();
    Main->OnPrivateClick(nullptr);
    EXPECT_EQ(Main->reMain()->LineCount(), lines) << "empty private shows nothing";

    Type(QStringLiteral("psst"));
    Main->OnPrivateClick(nullptr);
    EXPECT_EQ(Newest(), QStringLiteral("Private to Ann: psst"));
    EXPECT_TRUE(Main->eMessage()->text().isEmpty());
    EXPECT_TRUE(Peer.WaitFor(Bytes(BuildPrivate("1", "psst"))));
}

TEST_F(TfrmMainChatTest, IncomingRequestsAtMostOncePerInterval)
{
    // Both requests go out in one write. Bob's comes first and is shown; Ann's falls within the
    // same interval and is dropped.
    Peer.Send(Frame(4, 5, "2") + Frame(4, 5, "1"));
    ASSERT_TRUE(WaitUntil([this] { return Newest() == QStringLiteral("Bob sent you a request"); }));
    // The private message doubles as a marker. Frames are handled in order, so once it is shown
    // Ann's request has been dealt with, and Bob's line directly below proves that nothing was
    // shown for her. It also shows that the gate does not hold back private messages.
    Peer.Send(Frame(4, 6, "1" + Rs + "secret"));
    ASSERT_TRUE(WaitUntil([this] { return Newest() == QStringLiteral("Private from Ann: secret"); }));
    EXPECT_EQ(Main->reMain()->LineText(1), QStringLiteral("Bob sent you a request"));
    // Once the gate's timer has run out, the next request shows.
    Main->RequestGate().TimerRequest.stop();
    Peer.Send(Frame(4, 5, "1"));
    EXPECT_TRUE(WaitUntil([this] { return Newest() == QStringLiteral("Ann sent you a request"); }));
}

TEST_F(TfrmMainChatTest, ShiftKeysWalkTheListAndAddressTheSelectedUser)
{
    // Index -1 means no selection. The selection then goes -1 to 0 on Down, stays at 0 on Up, and
    // with two users goes to 1 and stays there on two more Downs: it stops at both ends and does
    // not wrap.
    Main->lbUsers()->SelectIndex(-1);
    Key(*Main->eMessage(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(Main->lbUsers()->SelectedIndex(), 0);
    Key(*Main->eMessage(), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(Main->lbUsers()->SelectedIndex(), 0);
    Key(*Main->eMessage(), Qt::Key_Down, Qt::ShiftModifier);
    Key(*Main->eMessage(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(Main->lbUsers()->SelectedIndex(), 1);

    // Shift+Enter sends the line, then starts the next one addressed to the selected user.
    Type(QStringLiteral("first"));
    Key(*Main->eMessage(), Qt::Key_Return, Qt::ShiftModifier, QStringLiteral("\r"));
    EXPECT_TRUE(Peer.WaitFor(Bytes(BuildLine(mkBasic, "Arial|16777215|10|", "Tester", "first"))));
    EXPECT_EQ(Main->eMessage()->text(), QStringLiteral("Bob: "));
}

TEST_F(TfrmMainChatTest, SleepSendsAsleepThenAwakeAndActivationOnlyWhileAwake)
{
    // Sleeping lowers the wall panel over the full chat height; waking brings it back to 0.
    Main->OnSleepClick(nullptr);
    EXPECT_EQ(Main->pnlWall()->height(), TestProgramFolder::kChatHeight);
    EXPECT_TRUE(Peer.WaitFor(Bytes(BuildStatus(usSleep))));
    // Deactivation while asleep must stay silent. The wake-up that follows gives the peer
    // something to wait for, so whatever the deactivation sent would have arrived before the check
    // for unread bytes.
    Main->OnAppDeactivate();
    Main->OnSleepClick(nullptr);
    EXPECT_EQ(Main->pnlWall()->height(), 0);
    EXPECT_TRUE(Peer.WaitFor(Bytes(BuildStatus(usNormal))));
    EXPECT_TRUE(Peer.Unread().isEmpty()) << "deactivation while asleep sent a status";
    // The same call as before, now awake, so the sleep state alone decides whether the grayed
    // status is sent.
    Main->OnAppDeactivate();
    EXPECT_TRUE(Peer.WaitFor(Bytes(BuildStatus(usGrayed))));
}

TEST_F(TfrmMainChatTest, CloseOrderAndErrorFrameShowTheirTexts)
{
    struct Case
    {
        QByteArray Frame;
        QString Line;
    };
    // The two ways in which the server ends a session here: an order without a body, for which the
    // window supplies its own text, and an error whose code page 1251 text is shown after a
    // prefix.
    const Case cases[] = {
        {Frame(3, 4, ""), QStringLiteral("У вас твит ... :o[]")},
        {Frame(20, 1, ToCp1251(QStringLiteral("Ник занят")).c_str()), QStringLiteral("Ошибка: Ник занят")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line.toStdString());
        // The first case uses the connection made by SetUp and leaves the window disconnected. The
        // second therefore has to connect again and be welcomed before it can receive its frame.
        if (!Main->eMessage()->isEnabled()) {
            Main->OnConnectClick(nullptr);
            ASSERT_TRUE(Peer.WaitForClient());
            Peer.Send(Frame(3, 1, "welcome"));
            ASSERT_TRUE(WaitUntil([this] { return Main->eMessage()->isEnabled(); }));
        }
        // Text left in the input makes the later check for an empty field mean something.
        Type(QStringLiteral("draft"));
        Peer.Send(c.Frame);
        // The reason is written after "Disconnected", so by the time it is the newest line the
        // disconnect has been carried out and the states below can be read without further
        // waiting.
        ASSERT_TRUE(WaitUntil([&] { return Newest() == c.Line; }));
        EXPECT_EQ(Main->reMain()->LineText(1), QStringLiteral("Disconnected"));
        EXPECT_FALSE(Main->eMessage()->isEnabled());
        EXPECT_TRUE(Main->eMessage()->text().isEmpty());
        EXPECT_EQ(Main->lbUsers()->model()->rowCount(), 0);
        EXPECT_EQ(Main->Tray().Frame(), 1);
        std::string flags;
        for (const TImgButton* button : Main->SkinButtons)
            flags += button->ButtonEnabled() ? '1' : '0';
        // Offline, the buttons at 3, 5, 10, 11, 12 and 16 are on and the other eleven are off.
        EXPECT_EQ(flags, "00010100001110001");
    }
}

TEST_F(TfrmMainChatTest, NotificationsOfEveryLineAndOfEntering)
{
    // The values are fields parted by bars, where 1 before the star turns an action on. The fourth
    // field plays the named wave file and the third a melody, so a line must give "wave:ding.wav"
    // and a new user "melody:0".
    Main->Options().SetValue(QStringLiteral("Events|Message"), QStringLiteral("0*|0|0*|1*ding.wav|0"));
    Main->Options().SetValue(QStringLiteral("Events|Enter"), QStringLiteral("0*|0|1*OK|0*|0"));
    Peer.Send(Frame(4, 2, "Ann: quietly"));
    ASSERT_TRUE(WaitUntil([this] { return Newest() == QStringLiteral("Ann: quietly"); }));
    // Compared as a whole list, which also proves that connecting and the first user list made no
    // sound.
    EXPECT_EQ(Sound.Played, QStringList{QStringLiteral("wave:ding.wav")});
    // Nobody is announced by name: the server sends the complete list again, and Cid is the one
    // difference from the list sent by SetUp.
    Peer.Send(Frame(4, 9,
                    "Ann" + Gs + "1" + Gs + "bear" + Gs + "o" + Rs + "Bob" + Gs + "2" + Gs + "cat" + Gs +
                        "a" + Rs + "Cid" + Gs + "3" + Gs + "owl" + Gs + "s"));
    ASSERT_TRUE(WaitUntil([this] { return Main->lbUsers()->model()->rowCount() == 3; }));
    EXPECT_EQ(Sound.Played.last(), QStringLiteral("melody:0"));
    // A malformed value fails in the notifier; the line is shown all the same.
    Main->Options().SetValue(QStringLiteral("Events|Message"), QString());
    Peer.Send(Frame(4, 4, "Bob: LOUD"));
    EXPECT_TRUE(WaitUntil([this] { return Newest() == QStringLiteral("Bob: LOUD"); }));
}

// Shortcuts act as their buttons would; Ctrl+1 to Ctrl+0 send the macro texts that are set.
TEST_F(TfrmMainChatTest, ShortcutsSendLinesAndMacros)
{
    // Macro1 gets a text and Macro2 is left alone, so Ctrl+1 has something to send and Ctrl+2 has
    // not.
    Main->Options().SetValue(QStringLiteral("Messages|Macro1"), QStringLiteral("brb"));
    Main->ShowMainForm();
    // Shortcuts work in the active window only, so it has to be shown and activated, and the input
    // must have the focus before keys are pressed.
    QApplication::setActiveWindow(Main.get());
    ASSERT_TRUE(WaitUntil([this] { return Main->eMessage()->hasFocus(); }));
    Type(QStringLiteral("loud"));
    QTest::keyClick(Main->eMessage(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(Peer.WaitFor(Bytes(BuildLine(mkShout, "", "Tester", "loud"))));
    QTest::keyClick(Main->eMessage(), Qt::Key_1, Qt::ControlModifier);
    EXPECT_TRUE(Peer.WaitFor(Bytes(BuildLine(mkBasic, "Arial|16777215|10|", "Tester", "brb"))));
    QTest::keyClick(Main->eMessage(), Qt::Key_2, Qt::ControlModifier);
    // Ann is selected first so that a request made by Ctrl+A would have a target and would reach
    // the peer as BuildRequest("1"). Without a selection the check below would pass for the wrong
    // reason.
    Main->lbUsers()->SelectIndex(0);
    QTest::keyClick(Main->eMessage(), Qt::Key_A, Qt::ControlModifier);
    // A whisper as a fence: whatever the two keys above sent would arrive before it.
    Type(QStringLiteral("end"));
    Main->OnWhisperClick(nullptr);
    ASSERT_TRUE(Peer.WaitFor(Bytes(BuildLine(mkWhisper, "", "Tester", "end"))));
    EXPECT_FALSE(Peer.Received().contains(Bytes(BuildRequest("1")))) << "Ctrl+A in the line made a request";
    // Received() also holds what WaitFor has already matched. A basic line begins with the bytes 4
    // and 1, so one occurrence stands for "brb" and a second would have come from Ctrl+2.
    EXPECT_EQ(Peer.Received().count(QByteArray("\x04\x01")), 1) << "an unset macro sent a line";
}

namespace {
// Stands in for the desktop: notices are kept with their click callbacks, so a test can read them
// and play the user's click.
struct TRecordingNotices : TDesktopNotices
{
    struct TNotice
    {
        QString Title;
        QString Body;
        std::function<void()> Clicked;
    };
    void Show(const QString& title, const QString& body, std::function<void()> clicked) override
    {
        Shown->push_back({title, body, std::move(clicked)});
    }
    // Shared because the window takes ownership of this object. The test keeps its own copy of the
    // pointer and can go on reading the notices after the object has been moved away.
    std::shared_ptr<std::vector<TNotice>> Shown = std::make_shared<std::vector<TNotice>>();
};

// Walks the tree depth first and appends the name of each node with the wanted role, empty and
// repeated names included. A null child is skipped, and the depth limit ends the walk if the tree
// should loop back on itself.
void CollectNames(QAccessibleInterface* node, QAccessible::Role role, QStringList& names, int depth = 0)
{
    if (!node || depth > 32)
        return;
    if (node->role() == role)
        names << node->text(QAccessible::Name);
    for (int i = 0; i < node->childCount(); ++i)
        CollectNames(node->child(i), role, names, depth + 1);
}
} // namespace

// While the window is hidden, a private message and a request reach the desktop with the sender and
// the text and mark the tray; a click on the notice shows the window and clears the mark. Turned
// off, or with the window in front, nothing is sent.
TEST_F(TfrmMainChatTest, AwayMessagesGiveDesktopNoticesAndMarkTheTray)
{
    auto notices = std::make_unique<TRecordingNotices>();
    // Copied before the move below, after which the local pointer is null.
    const auto shown = notices->Shown;
    Main->SetDesktopNotices(std::move(notices));
    // Each flag in these values is 0, so the notices expected below do not hang on the per-event
    // settings.
    for (const char* key : {"Events|Private", "Events|Request"})
        Main->Options().SetValue(QString::fromLatin1(key), QStringLiteral("0*|0|0*|0*|0"));
    ASSERT_FALSE(Main->isVisible());

    Peer.Send(Frame(4, 6, "1" + Rs + "a <b> secret"));
    ASSERT_TRUE(WaitUntil([&] { return shown->size() == 1; }));
    EXPECT_EQ(shown->at(0).Title, "Ann");
    // The angle brackets must arrive unchanged: the text is handed over as typed, not as markup.
    EXPECT_EQ(shown->at(0).Body, "a <b> secret");
    EXPECT_TRUE(Main->Tray().Attention());
    Peer.Send(Frame(4, 5, "2"));
    ASSERT_TRUE(WaitUntil([&] { return shown->size() == 2; }));
    EXPECT_EQ(shown->at(1).Title, "Bob");
    // A private message gives its bare text as the body, a request the full line that the chat
    // shows.
    EXPECT_EQ(shown->at(1).Body, "Bob sent you a request");

    shown->at(0).Clicked();
    ASSERT_TRUE(WaitUntil([this] { return Main->isVisible(); }));
    EXPECT_FALSE(Main->Tray().Attention());

    QApplication::setActiveWindow(Main.get());
    ASSERT_TRUE(WaitUntil([this] { return Main->isActiveWindow(); }));
    // The window is in front now, so this message may appear only in the chat. The count of two at
    // the end covers both it and the one sent with notices turned off.
    Peer.Send(Frame(4, 6, "1" + Rs + "seen"));
    ASSERT_TRUE(WaitUntil([this] { return Newest() == QStringLiteral("Private from Ann: seen"); }));
    Main->HideMainForm();
    Main->Options().SetValue(QStringLiteral("Events|Desktop"), QStringLiteral("0"));
    Peer.Send(Frame(4, 6, "1" + Rs + "quiet"));
    ASSERT_TRUE(WaitUntil([this] { return Newest() == QStringLiteral("Private from Ann: quiet"); }));
    EXPECT_EQ(shown->size(), 2u);
    EXPECT_TRUE(Main->Tray().Attention()) << "the mark does not depend on the desktop notices";
}

// A certificate that does not verify is put to the user in the window's own dialog; once logged in
// over TLS the title and the tray hint carry a lock, until the connection ends.
TEST(TfrmMainTlsTest, TrustedOnceAskedThenLockedWhileOnline)
{
    TestProgramFolder folder;
    TRecordingSound sound;
    TfrmMain main(folder.Path(), nullptr, &sound, [](const QString&) {});
    TTlsPeer peer("self.pem");
    // The address itself carries the scheme and the port, so ClientChat().Port is not set here as
    // it is in the fixture.
    const QString entry = QString("tls://localhost:%1").arg(peer.Port());
    main.Options().SetValue("Chat|AddressServer", entry);
    main.OnConnectClick(nullptr);
    // The dialog already exists as a child of the window when the click handler returns, but it
    // becomes visible only after the handshake has delivered a certificate to judge, hence the
    // wait.
    auto* prompt = main.findChild<TfrmTrustCertificate*>();
    ASSERT_NE(prompt, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return prompt->isVisible(); }));
    EXPECT_EQ(prompt->lblFingerprint->text(), Certificates().Fingerprint("self.pem"));
    prompt->btnTrust->click();
    ASSERT_TRUE(peer.WaitForClient());
    // The welcome is held back until data from the client has come through the encrypted
    // connection.
    ASSERT_TRUE(peer.WaitForBytes(2));
    peer.Client()->write(Frame(3, 1, "welcome"));
    ASSERT_TRUE(WaitUntil([&] { return main.eMessage()->isEnabled(); }));
    const QString locked = QStringLiteral("Tester — \U0001F512 ") + entry;
    EXPECT_EQ(main.windowTitle(), locked);
    EXPECT_EQ(main.Tray().Icon().toolTip(), "Quillo 2000\n" + locked);
    main.OnDisconnectClick(nullptr);
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Tester — ") + entry);
    // The decision is stored under host and port without the scheme, for port 5000 as
    // "localhost:5000", and it outlives the connection.
    EXPECT_EQ(main.Options().TrustedCertificate(QString("localhost:%1").arg(peer.Port())),
              Certificates().Fingerprint("self.pem"));
}

TEST_F(TfrmMainChatTest, TitleAndTrayHintSayWhoIsWhere)
{
    EXPECT_EQ(Main->windowTitle(), QStringLiteral("Tester — 127.0.0.1"));
    EXPECT_EQ(Main->Tray().Icon().toolTip(), QStringLiteral("Quillo 2000\nTester — 127.0.0.1"));
    QStringList items;
    for (QAction* action : Main->Tray().Menu().actions())
        items << action->text();
    // The outer parentheses keep the macro from splitting its argument at the commas inside the
    // braces.
    EXPECT_EQ(items, (QStringList{"Open", "Settings", "About ...", "Exit"}));
}

// Connect, disconnect, the options panel and quitting from the keyboard; each acts only while its
// button is on, and Escape closes the panel as its button does.
TEST_F(TfrmMainChatTest, KeyboardShortcutsForTheWindowsCommands)
{
    Main->ShowMainForm();
    QApplication::setActiveWindow(Main.get());
    ASSERT_TRUE(WaitUntil([this] { return Main->eMessage()->hasFocus(); }));
    QWidget* focus = Main->eMessage();
    // Connect is pressed while already online, where its button is off, so it must have no effect;
    // the disconnect after it then leaves "Disconnected" as the newest line.
    QTest::keyClick(focus, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(focus, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(WaitUntil([this] { return !Main->eMessage()->isEnabled(); }));
    EXPECT_EQ(Newest(), QStringLiteral("Disconnected"));
    // Disabling the input takes the focus away from it, so the next key goes to whatever has the
    // focus now, or to the window when nothing has.
    focus = QApplication::focusWidget() ? QApplication::focusWidget() : Main.get();
    QTest::keyClick(focus, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(Peer.WaitForClient());

    QTest::keyClick(Main.get(), Qt::Key_Escape);
    EXPECT_EQ(Main->OptionsOpener().OptionsPanel(), nullptr) << "Escape opened the panel";
    QTest::keyClick(Main.get(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_NE(Main->OptionsOpener().OptionsPanel(), nullptr);
    // The panel may still be busy after it opens, and Escape is pressed only once that is over.
    ASSERT_TRUE(WaitUntil([this] { return !Main->OptionsOpener().OptionsPanel()->Busy(); }));
    focus = QApplication::focusWidget() ? QApplication::focusWidget() : Main.get();
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_TRUE(WaitUntil([this] { return Main->OptionsOpener().OptionsPanel() == nullptr; }));

    QTest::keyClick(Main.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(Main->IsTerminated());
}

// A screen reader walking the window finds every skinned button by its hint and the three views by
// their names.
TEST_F(TfrmMainChatTest, AccessibilityTreeNamesEveryButtonAndView)
{
    Main->ShowMainForm();
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(Main.get());
    ASSERT_NE(root, nullptr);
    QStringList buttons;
    CollectNames(root, QAccessible::Button, buttons);
    // SkinButtons and kSkinButtons run in parallel, so index i gives both the button and the key
    // of its hint. An empty hint is ruled out first, because it would match any button without a
    // name.
    for (std::size_t i = 0; i < Main->SkinButtons.size(); ++i) {
        const QString hint = Main->Language().GetText(QString::fromLatin1(kSkinButtons[i].HintKey));
        SCOPED_TRACE(hint.toStdString());
        ASSERT_FALSE(hint.isEmpty());
        EXPECT_TRUE(buttons.contains(hint));
    }
    QStringList all;
    // Which role a view reports depends on its widget class, so the names from several likely
    // roles are pooled and searched together.
    for (QAccessible::Role role : {QAccessible::EditableText, QAccessible::List, QAccessible::Table,
                                   QAccessible::Client, QAccessible::Pane, QAccessible::Tree})
        CollectNames(root, role, all);
    for (const char* name : {"Chat lines", "Users in the chat", "Message to send"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(name))) << name << " in " << all.join(", ").toStdString();
}

// The chat view's scroll bar is the skin's: its track in the skin's background, its handle in the
// selected colour (the test skin's red), and none of the desktop's light grey.
TEST_F(TfrmMainChatTest, ChatScrollBarIsDrawnInTheSkinsColours)
{
    // Enough lines to overflow the view; without them the scroll bar would have no range and no
    // handle to look at.
    for (int i = 0; i < 120; ++i)
        Main->reMain()->ShowMessage(QStringLiteral("line %1").arg(i), mkSystem);
    Main->ShowMainForm();
    QScrollBar* bar = Main->reMain()->verticalScrollBar();
    ASSERT_TRUE(WaitUntil([bar] { return bar->isVisible() && bar->maximum() > 0; }));
    // At the lowest value the handle sits at the top, which leaves bare track at the bottom for
    // the last check.
    bar->setValue(0);
    const QImage picture = bar->grab().toImage();
    int handle = 0;
    int light = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor colour = picture.pixelColor(x, y);
            // Each comparison adds 0 or 1. The handle must match pure red exactly; its lightness
            // of about 127 and full saturation keep it out of the light grey count, which needs
            // more than 160 and less than 40.
            handle += colour == QColor(255, 0, 0);
            light += colour.lightness() > 160 && colour.saturation() < 40;
        }
    }
    EXPECT_GT(handle, 50);
    EXPECT_EQ(light, 0);
    EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() - 2), QColor(Qt::black));
}
