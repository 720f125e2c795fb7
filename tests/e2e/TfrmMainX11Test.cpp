// The program on a real X server with a window manager and a tray host, against quillo-server and a
// second user driven by the test.
#include "Codec.h"
#include "Frames.h"
#include "Printers.h"
#include "TCenterPanel.h"
#include "TClientChat.h"
#include "THotKeyX11.h"
#include "TLoopbackPeer.h"
#include "TMessageEdit.h"
#include "TMyRichEdit.h"
#include "TOptions.h"
#include "TRecordingSound.h"
#include "TTrayIcon.h"
#include "TUserListView.h"
#include "TWindowServices.h"
#include "TestProgramFolder.h"
#include "TfrmMain.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTcpServer>
#include <QTextBlock>
#include <QTextCursor>
#include <QWindow>

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {
constexpr int kTimeoutMs = 8000;

// Runs the event loop in slices of at most 50 ms until the condition holds or time is up. The
// condition is asked once more at the end, so a change made by the last slice still counts.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = kTimeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return condition();
}

// Logs the test's own user into the server at `port`, as a second chat user beside the window.
bool LogIn(TLoopbackPeer& peer, quint16 port, const std::string& nick)
{
    if (!peer.ConnectTo(port))
        return false;
    peer.Send(QByteArray::fromStdString(BuildLogin(nick, "bear", "hi", "bye")));
    // Waiting for the answer means the login has been dealt with when this returns true; the read
    // mark then stands behind it, so later waits do not match it again.
    return peer.WaitFor(QByteArray("\x03\x01"));
}

// The Id the last roster frame `peer` received gives `nick`; empty when none did.
QByteArray IdOf(const TLoopbackPeer& peer, const QByteArray& nick)
{
    // Roster rows are nick GS id GS avatar GS state; the last roster frame wins.
    const QByteArray& received = peer.Received();
    const QByteArray key = nick + GS;
    const qsizetype roster = received.lastIndexOf(QByteArray("\x04\x09"));
    if (roster < 0)
        return {};
    qsizetype at = received.indexOf(key, roster);
    // The nick has to start a row, directly after RS or the header's last byte. Otherwise the nick
    // Peer would also match the end of a longer one such as MyPeer.
    while (at > 0 && received[at - 1] != RS && received[at - 1] != '\x09')
        at = received.indexOf(key, at + 1);
    if (at < 0)
        return {};
    const qsizetype start = at + key.size();
    return received.mid(start, received.indexOf(GS, start) - start);
}

// Port 0 makes the system pick an unused port. The probe stops listening as it goes out of scope,
// which leaves the number for the server to bind.
quint16 FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool XdoTool(const QStringList& arguments)
{
    // execute() blocks until xdotool ends; a failed start or a crash gives a negative result and
    // so also reads as false.
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// The window's outline as the X server holds it (Shape extension, bounding shape).
QRegion XShapeOf(WId window)
{
    // Qt's own X connection is borrowed here, so it must not be closed.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    auto cookie =
        xcb_shape_get_rectangles(connection, static_cast<xcb_window_t>(window), XCB_SHAPE_SK_BOUNDING);
    xcb_shape_get_rectangles_reply_t* reply = xcb_shape_get_rectangles_reply(connection, cookie, nullptr);
    QRegion shape;
    // An empty region stands for a failed request, for instance when the window no longer exists.
    if (!reply)
        return shape;
    const xcb_rectangle_t* rectangles = xcb_shape_get_rectangles_rectangles(reply);
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i)
        shape += QRect(rectangles[i].x, rectangles[i].y, rectangles[i].width, rectangles[i].height);
    // The rectangles lie inside the reply, so it is freed only after the loop, and with free() as
    // xcb replies require.
    std::free(reply);
    return shape;
}

const QWidget* TrayIconWindow()
{
    // The icon's window is a private Qt class, so it can only be recognised by its class name. It
    // is visible once the icon sits in a tray.
    for (const QWidget* widget : QApplication::topLevelWidgets())
        if (qstrcmp(widget->metaObject()->className(), "QSystemTrayIconSys") == 0 && widget->isVisible())
            return widget;
    return nullptr;
}

QTextCharFormat FirstLineFormat(const TMyRichEdit& view)
{
    const QTextBlock first = view.document()->begin();
    QTextCursor cursor(first);
    // A block's length includes its paragraph separator. For abc at position 0 the length is 4, so
    // the cursor goes to 3, and charFormat() reports the character before it, the c.
    cursor.setPosition(first.position() + first.length() - 1);
    return cursor.charFormat();
}
} // namespace

// Gives each test a server process on a port of its own, a main window set to that port and a peer
// that can log in beside it. The window is built only once the server says it is listening, and
// neither user is connected until ConnectBoth is called.
class TfrmMainX11Test : public testing::Test
{
protected:
    void SetUp() override
    {
        // The tests use xdotool, key grabs and the Shape extension, which need a window that
        // really lives on an X server.
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        Port = FreePort();
        Server.start(QStringLiteral(QUILLO_SERVER),
                     {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:%1").arg(Port)});
        ASSERT_TRUE(Server.waitForStarted(kTimeoutMs));
        ASSERT_TRUE(WaitUntil([this] {
            Server.waitForReadyRead(50);
            // The output is gathered over all passes, because the word may arrive split between
            // two reads.
            Output += Server.readAllStandardOutput();
            return Output.contains("listening");
        }));
        // The callback collects the program's messages; without it a modal box would come up and
        // wait for an answer.
        Main = std::make_unique<TfrmMain>(Folder.Path(), nullptr, &Sound,
                                          [this](const QString& text) { Messages << text; });
        Main->ClientChat().Port = Port;
    }

    void TearDown() override
    {
        // The window goes first, while the server it may be connected to is still running.
        Main.reset();
        Server.terminate();
        Server.waitForFinished(kTimeoutMs);
    }

    void ConnectBoth()
    {
        ASSERT_TRUE(LogIn(Peer, Port, "Peer"));
        Main->OnConnectClick(nullptr);
        ASSERT_TRUE(WaitUntil([this] { return Main->eMessage()->isEnabled(); }));
        // The input line being enabled does not yet mean that the user list is filled; tests that
        // pick a user need both rows.
        ASSERT_TRUE(WaitUntil([this] { return Main->lbUsers()->model()->rowCount() == 2; }));
    }

    QString Newest() const { return Main->reMain()->LineText(0); }

    TestProgramFolder Folder;
    TRecordingSound Sound;
    QStringList Messages;
    QProcess Server;
    QByteArray Output;
    quint16 Port = 0;
    TLoopbackPeer Peer;
    // Declared last and so destroyed first, since the window was given the folder's path, the
    // sound and a callback that writes to Messages.
    std::unique_ptr<TfrmMain> Main;
};

TEST_F(TfrmMainX11Test, StartsHiddenWithTheTrayIconAndATrayClickShowsTheWindow)
{
    EXPECT_FALSE(Main->isVisible());
    ASSERT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());
    // The geometry becomes valid when the tray has taken the icon in; before that there is nothing
    // to click.
    ASSERT_TRUE(WaitUntil([this] { return Main->Tray().Icon().geometry().isValid(); }));
    EXPECT_FALSE(Main->isVisible());
    // Qt embeds the icon as a small window of its own; click its middle.
    const QWidget* icon = TrayIconWindow();
    ASSERT_NE(icon, nullptr);
    // With --window the coordinates count from the icon's own corner, so half its width and height
    // hit the middle wherever the tray placed it.
    ASSERT_TRUE(XdoTool({QStringLiteral("mousemove"), QStringLiteral("--window"),
                         QString::number(icon->winId()), QString::number(icon->width() / 2),
                         QString::number(icon->height() / 2), QStringLiteral("click"), QStringLiteral("1")}));
    EXPECT_TRUE(WaitUntil([this] { return Main->isVisible() && Main->windowHandle()->isExposed(); }));
}

// Under an XEmbed tray the icon itself carries the unread mark until the window is shown.
TEST_F(TfrmMainX11Test, UnreadMarkShowsOnTheEmbeddedIconUntilTheWindowIsShown)
{
    ASSERT_TRUE(WaitUntil([] { return TrayIconWindow() != nullptr; }));
    const QWidget* icon = TrayIconWindow();
    // The picture without the mark is kept for both comparisons: the icon must first differ from
    // it and later match it again. grab() is not const, hence the cast.
    const QImage plain = const_cast<QWidget*>(icon)->grab().toImage();
    Main->Tray().SetAttention(true);
    EXPECT_TRUE(WaitUntil([&] { return const_cast<QWidget*>(icon)->grab().toImage() != plain; }));
    Main->ShowMainForm();
    ASSERT_TRUE(WaitUntil([this] { return Main->isVisible(); }));
    EXPECT_FALSE(Main->Tray().Attention());
    EXPECT_TRUE(WaitUntil([&] { return const_cast<QWidget*>(icon)->grab().toImage() == plain; }));
}

// Ctrl+C from anywhere goes to the program, not to the focused application.
TEST_F(TfrmMainX11Test, GlobalHotKeyShowsTheWindow)
{
    ASSERT_NE(Main->khChat(), nullptr);
    ASSERT_TRUE(Main->khChat()->IsRegistered());
    EXPECT_FALSE(Main->isVisible());
    // The window is hidden and cannot have the focus, so the key can reach the program only
    // through its global grab.
    ASSERT_TRUE(XdoTool({QStringLiteral("key"), QStringLiteral("ctrl+c")}));
    EXPECT_TRUE(WaitUntil([this] { return Main->isVisible(); }));
}

TEST_F(TfrmMainX11Test, HotKeyHeldByAnotherProgramIsGoneWithout)
{
    // The window's own grab of Ctrl+C has to go first: X grants a key combination on a window to
    // one client, and the grab below would fail.
    Main->Terminate();
    // Another client holds Ctrl+C.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(other);
    // Grabs work on key codes, which depend on the keyboard layout, so the code is looked up from
    // the symbol. The list is allocated and must be freed.
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, XK_c);
    ASSERT_NE(codes, nullptr);
    // The check waits for the server's answer, so the other client surely holds the key before the
    // hot key below tries for it.
    xcb_generic_error_t* error =
        xcb_request_check(other, xcb_grab_key_checked(other, 1, root, XCB_MOD_MASK_CONTROL, codes[0],
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    std::free(codes);
    xcb_key_symbols_free(symbols);
    ASSERT_EQ(error, nullptr);
    THotKeyX11 hotKey(16451);
    EXPECT_FALSE(hotKey.IsRegistered());
    xcb_disconnect(other);
}

// The setting picks another combination or none; one another program holds is said once, however
// often it is chosen again.
TEST_F(TfrmMainX11Test, ChosenHotKeyIsGrabbedAndABusyOneIsSaidOnce)
{
    // A second connection counts as another client; X lets the same client repeat its own grab, so
    // Qt's connection would not make the key busy.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(other);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, XK_k);
    ASSERT_NE(codes, nullptr);
    // Mod1 is normally the Alt key, which makes this the Ctrl+Alt+K chosen further down.
    xcb_generic_error_t* error =
        xcb_request_check(other, xcb_grab_key_checked(other, 1, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1,
                                                      codes[0], XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    std::free(codes);
    xcb_key_symbols_free(symbols);
    ASSERT_EQ(error, nullptr);

    Main->Options().SetValue("Chat|HotKey", "Ctrl+Alt+J");
    // Storing the option does not move the grab; this call makes the program take up the new
    // value.
    Main->Services().HotKeyChanged();
    ASSERT_TRUE(Main->khChat()->IsRegistered());
    ASSERT_TRUE(XdoTool({QStringLiteral("key"), QStringLiteral("ctrl+alt+j")}));
    EXPECT_TRUE(WaitUntil([this] { return Main->isVisible(); }));
    Main->HideMainForm();

    Main->Options().SetValue("Chat|HotKey", "");
    Main->Services().HotKeyChanged();
    // An empty setting means no hot key was wanted, which must not be mistaken for one that was
    // refused.
    EXPECT_FALSE(Main->khChat()->IsRegistered());
    EXPECT_FALSE(Main->khChat()->HeldByOther());

    // Going back to Ctrl+C in each round makes the second Ctrl+Alt+K a real change again, so a
    // program that complained at every change would leave two messages.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Main->Options().SetValue("Chat|HotKey", "Ctrl+Alt+K");
        Main->Services().HotKeyChanged();
        EXPECT_TRUE(Main->khChat()->HeldByOther());
        // Lets a message that was only queued be delivered, so that it is counted.
        QCoreApplication::processEvents();
        Main->Options().SetValue("Chat|HotKey", "Ctrl+C");
        Main->Services().HotKeyChanged();
    }
    QCoreApplication::processEvents();
    ASSERT_EQ(Messages.size(), 1) << Messages.join("|").toStdString();
    EXPECT_TRUE(Messages[0].contains("Ctrl+Alt+K"));
    EXPECT_TRUE(Main->khChat()->IsRegistered());
    xcb_disconnect(other);
}

TEST_F(TfrmMainX11Test, WindowShapeIsTheSkinsOutline)
{
    Main->ShowMainForm();
    ASSERT_TRUE(WaitUntil([this] { return Main->windowHandle()->isExposed(); }));
    const QRegion shape = XShapeOf(Main->winId());
    EXPECT_EQ(shape, Main->mask());
    // The two points guard against a mask and a shape that agree but are both wrong: a plain
    // rectangle would contain the corner, and an empty region would miss the inner point.
    EXPECT_FALSE(shape.contains(QPoint(0, 0)));
    EXPECT_TRUE(shape.contains(QPoint(294, 211)));
}

TEST_F(TfrmMainX11Test, LinesOfAllFourKindsRoundTripInTheirFonts)
{
    ConnectBoth();
    struct Case
    {
        // Null stands for an ordinary line, whose handler takes no button and so does not fit this
        // pointer type.
        void (TfrmMain::*Handler)(TCustomImgButton*);
        TMessageKind Kind;
        // The byte that follows 0x04 in the frame; it also numbers the text, so each case has a
        // line of its own.
        int Code;
        QColor Colour;
        bool Bold;
    };
    const Case cases[] = {
        {nullptr, mkBasic, 1, QColor(255, 255, 255), false},
        {&TfrmMain::OnWhisperClick, mkWhisper, 2, QColor(192, 192, 192), false},
        {&TfrmMain::OnThinkClick, mkThink, 3, QColor(0, 255, 255), false},
        {&TfrmMain::OnShoutClick, mkShout, 4, QColor(255, 0, 0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Kind));
        const QString text = QStringLiteral("line %1").arg(c.Code);
        Main->eMessage()->setText(text);
        if (c.Handler)
            (Main.get()->*c.Handler)(nullptr);
        else
            Main->OnMessageClick();
        // The read mark makes the order matter: the frame's head is found first, then the text
        // behind it, and frames of earlier cases cannot match.
        EXPECT_TRUE(Peer.WaitFor(QByteArray("\x04") + char(c.Code)));
        EXPECT_TRUE(Peer.WaitFor(QByteArray("Tester: ") + text.toLatin1()));
        // The peer having the line says nothing about the window, which receives it separately.
        ASSERT_TRUE(WaitUntil([&] { return Newest() == QStringLiteral("Tester: ") + text; }));
        const QTextCharFormat format = FirstLineFormat(*Main->reMain());
        EXPECT_EQ(format.foreground().color(), c.Colour);
        EXPECT_EQ(format.font().bold(), c.Bold);
    }
}

TEST_F(TfrmMainX11Test, RequestsAndPrivateMessagesBothWays)
{
    ConnectBoth();
    // The server's next roster to the peer names the window's user.
    ASSERT_TRUE(WaitUntil([this] { return !IdOf(Peer, "Tester").isEmpty(); }));
    // Frames to a single user are addressed by Id, not by nick, so the peer needs the one the
    // server gave the window's user.
    const QByteArray testerId = IdOf(Peer, "Tester");
    Peer.Send(QByteArray::fromStdString(BuildRequest(testerId.toStdString())));
    // Waited for before the private message is sent, as that one will take over the top line.
    EXPECT_TRUE(WaitUntil([this] { return Newest() == QStringLiteral("Peer sent you a request"); }));
    Peer.Send(QByteArray::fromStdString(BuildPrivate(testerId.toStdString(), "psst")));
    EXPECT_TRUE(WaitUntil([this] { return Newest() == QStringLiteral("Private from Peer: psst"); }));

    // The order of the two rows is not assumed: if the first is not Peer, the second must be.
    Main->lbUsers()->SelectIndex(Main->lbUsers()->model()->index(0, 0).data().toString() == "Peer" ? 0 : 1);
    Main->OnRequestClick(nullptr);
    // Checked without waiting, so the sender's own line has to be written before the click handler
    // returns.
    EXPECT_EQ(Newest(), QStringLiteral("You sent a request to Peer"));
    EXPECT_TRUE(Peer.WaitFor(QByteArray("\x04\x05")));
    Main->eMessage()->setText(QStringLiteral("back"));
    Main->OnPrivateClick(nullptr);
    EXPECT_EQ(Newest(), QStringLiteral("Private to Peer: back"));
    EXPECT_TRUE(Peer.WaitFor(QByteArray("\x04\x06")));
    // Searched behind the frame's head, so this is the text of the private message.
    EXPECT_TRUE(Peer.WaitFor(QByteArray("back")));
}

TEST_F(TfrmMainX11Test, MinimiseHidesToTheTrayAndQuitStoresThePlace)
{
    Main->ShowMainForm();
    ASSERT_TRUE(WaitUntil([this] { return Main->windowHandle()->isExposed(); }));
    Main->OnMinimizeClick(nullptr);
    EXPECT_TRUE(WaitUntil([this] { return !Main->isVisible(); }));
    // The icon has to stay, as it is a way back to the hidden window.
    EXPECT_TRUE(Main->Tray().Icon().isVisible());

    Main->ShowMainForm();
    ASSERT_TRUE(WaitUntil([this] { return Main->windowHandle()->isExposed(); }));
    ASSERT_TRUE(XdoTool({QStringLiteral("windowmove"), QString::number(Main->winId()), QStringLiteral("210"),
                         QStringLiteral("170")}));
    // The move passes through the window manager and reaches Qt as a later event. Quitting before
    // that would store the old place.
    ASSERT_TRUE(WaitUntil([this] { return Main->pos() == QPoint(210, 170); }));
    Main->OnQuitClick(nullptr);
    // Read back from the settings file, so this also shows that quitting has written it.
    EXPECT_EQ(Folder.StoredValue(QStringLiteral("Main|Left")), QStringLiteral("210"));
    EXPECT_EQ(Folder.StoredValue(QStringLiteral("Main|Top")), QStringLiteral("170"));
    EXPECT_FALSE(Main->Tray().Icon().isVisible());
}
