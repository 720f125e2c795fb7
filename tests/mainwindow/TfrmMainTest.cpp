/*
 * Checks the main window without a server: how it starts from stored settings and a skin, what it
 * does when these are missing or broken, and what it leaves behind when it ends. Construction does
 * the start-up work, so a test prepares its folder first, builds the window, and then reads
 * IsTerminated() and the collected messages to learn how that went. Terminate() writes the
 * settings, which are then read back from the folder. The remaining tests cover the tray, the
 * button states and the options panel.
 */
#include "TfrmMain.h"

#include "ButtonColumns.h"
#include "Printers.h"
#include "TCenterPanel.h"
#include "TLanguage.h"
#include "TMessageEdit.h"
#include "TOptions.h"
#include "TOptionsOpener.h"
#include "TRecordingSound.h"
#include "TTrayIcon.h"
#include "TUserListView.h"
#include "TWallPanel.h"
#include "TestProgramFolder.h"
#include "TpnlOptions.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {
// Holds a program folder and what a window needs from outside. The window is not built by the
// constructor, so a test can still put files such as a broken skin into the folder before Start()
// reads them.
struct TStarted
{
    explicit TStarted(const std::map<QString, QString>& settings = {}) : Folder(settings) {}

    // With no argument the window reads its skin itself; otherwise it takes over the one whose
    // reading has already begun.
    void Start(std::unique_ptr<TSkinPrefetch> firstSkin = {})
    {
        Main = std::make_unique<TfrmMain>(
            Folder.Path(), nullptr, &Sound, [this](const QString& text) { Messages << text; },
            std::move(firstSkin));
    }

    TestProgramFolder Folder;
    TRecordingSound Sound;
    QStringList Messages;
    // Last member, so the window goes first and the sound and message list it refers to are still
    // there while it is destroyed.
    std::unique_ptr<TfrmMain> Main;
};

// Turns the states into one string in button order, such as "110...", which can be compared
// directly with the columns in ButtonColumns.
std::string Column(const TfrmMain& main)
{
    std::string flags;
    for (const TImgButton* button : main.SkinButtons)
        flags += button->ButtonEnabled() ? '1' : '0';
    return flags;
}
} // namespace

TEST(TfrmMain, StartsHiddenAtTheStoredPlaceWithTheStartStates)
{
    TStarted started;
    started.Start();
    TfrmMain& main = *started.Main;
    // A failed start ends the test here, since the places and states below mean something only for
    // a running window.
    ASSERT_FALSE(main.IsTerminated());
    EXPECT_TRUE(started.Messages.isEmpty()) << started.Messages.join('\n').toStdString();
    EXPECT_FALSE(main.isVisible());
    EXPECT_TRUE(main.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(Column(main), std::string(ButtonColumns::kStart));
    EXPECT_EQ(main.pos(), QPoint(100, 80));
    EXPECT_EQ(main.size(), QSize(588, 422));
    EXPECT_EQ(main.pnlCenter()->RightWidth(), 120);
    // The side margins are equal: 8 on the left, and 588 - (8 + 572) = 8 on the right.
    EXPECT_EQ(main.pnlCenter()->geometry(), QRect(8, 40, 572, 313));
    EXPECT_EQ(main.pnlCenter()->SplitterWidth(), 6);
    EXPECT_FALSE(main.eMessage()->isEnabled());
    EXPECT_FALSE(main.lbUsers()->isEnabled());
    EXPECT_EQ(main.Tray().Frame(), 1);
    EXPECT_EQ(main.pnlWall()->height(), 0);
    // The window takes the skin's outline.
    EXPECT_TRUE(main.mask().contains(QPoint(294, 211)));
    EXPECT_FALSE(main.mask().contains(QPoint(1, 1)));
    EXPECT_TRUE(main.pmPlugins().actions().isEmpty());
    EXPECT_FALSE(main.SkinButtons[0]->toolTip().isEmpty());
    EXPECT_EQ(main.SkinButtons[8]->toolTip(), main.Language().GetText(QStringLiteral("but_delchannel")));
}

// The place keys have no default; a missing or non-numeric one still lets the program start.
TEST(TfrmMain, MissingOrBadPlaceCentresTheWindowWithA150PixelUserList)
{
    // One unusable coordinate is enough to centre the window, even though the other is valid. A
    // null QString stands for a missing key, and "1x" must be refused as a whole, not read as 1.
    const std::map<QString, QString> cases[] = {
        {{QStringLiteral("Main|Left"), QString()}, {QStringLiteral("Main|Splitter"), QString()}},
        {{QStringLiteral("Main|Top"), QStringLiteral("abc")},
         {QStringLiteral("Main|Splitter"), QStringLiteral("1x")}},
    };
    for (const auto& settings : cases) {
        TStarted started(settings);
        started.Start();
        TfrmMain& main = *started.Main;
        ASSERT_FALSE(main.IsTerminated());
        const QRect screen = main.screen()->availableGeometry();
        // Halving odd and even sizes can put each centre off by one pixel; one on each axis adds
        // up to the 2 allowed here.
        EXPECT_LE((main.geometry().center() - screen.center()).manhattanLength(), 2);
        EXPECT_EQ(main.pnlCenter()->RightWidth(), 150);
    }
}

TEST(TfrmMain, TerminateStoresThePlaceAndLateCallsFindNothingToDo)
{
    TStarted started;
    started.Start();
    TfrmMain& main = *started.Main;
    // A negative place is valid, as on a screen to the left of the main one, and must be stored
    // unchanged, not clamped to 0.
    main.move(-30, 44);
    main.pnlCenter()->SetRightWidth(99);
    main.Terminate();
    // Read while the window still exists, so the values must have been written by Terminate()
    // itself and not by the destructor.
    EXPECT_EQ(started.Folder.StoredValue(QStringLiteral("Main|Left")), QStringLiteral("-30"));
    EXPECT_EQ(started.Folder.StoredValue(QStringLiteral("Main|Top")), QStringLiteral("44"));
    EXPECT_EQ(started.Folder.StoredValue(QStringLiteral("Main|Splitter")), QStringLiteral("99"));
    // A second end, a request to show and a click on the tray icon may all still arrive after the
    // first end; none of them may bring the window back.
    main.Terminate();
    main.ShowMainForm();
    emit main.Tray().Clicked();
    EXPECT_FALSE(main.isVisible());
}

// The test folder stands for the installed, shipped data; the user's folders are elsewhere.
TEST(TfrmMain, InstalledCopySavesForTheUserOnlyAndSaysOnceWhenItCannot)
{
    TestProgramFolder shipped;
    QFile shippedFile(shipped.SettingsFile());
    ASSERT_TRUE(shippedFile.open(QIODevice::ReadOnly));
    // Kept to prove after each run that the shipped settings were not touched.
    const QByteArray shippedBytes = shippedFile.readAll();
    shippedFile.close();
    QTemporaryDir user;
    QDir(user.path()).mkpath(QStringLiteral("bin"));
    // An ordinary file takes the name that the second case uses as its configuration folder. No
    // folder can be made there, so saving must fail whatever rights the user running the test has.
    QFile blocker(user.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    struct Case
    {
        const char* ConfigHome;
        int Messages;
    };
    // Each pass has its own window and message list, so the expected 1 means a single complaint
    // for that window and not a total.
    for (const Case c : {Case{"config", 0}, Case{"blocked", 1}}) {
        SCOPED_TRACE(c.ConfigHome);
        const TProgramFolders folders = TProgramFolders::Locate(
            {user.filePath(QStringLiteral("bin")), shipped.Path(), user.filePath(QLatin1String(c.ConfigHome)),
             user.filePath(QStringLiteral("data"))});
        TRecordingSound sound;
        QStringList messages;
        TfrmMain main(folders, nullptr, &sound, [&messages](const QString& text) { messages << text; });
        ASSERT_FALSE(main.IsTerminated());
        // Nothing has been put into the user's folders, so the skin must have been found in the
        // shipped data.
        EXPECT_EQ(main.CurrentSkin(), QStringLiteral("default.qsk"));
        main.move(-30, 44);
        main.Terminate();
        EXPECT_EQ(messages.size(), c.Messages) << messages.join(QLatin1Char('\n')).toStdString();
        if (c.Messages == 0) {
            // A fresh TOptions reads the file from disk, so the check does not rest on values
            // still held in memory by the window.
            TOptions saved(folders.SettingsFile());
            saved.Load();
            EXPECT_EQ(saved.GetValue(QStringLiteral("Main|Left")), QStringLiteral("-30"));
        } else {
            EXPECT_TRUE(messages.value(0).startsWith(QStringLiteral("Settings cannot be saved: ")));
        }
        // Opened anew in each pass, which puts the reading position back at the start of the file.
        ASSERT_TRUE(shippedFile.open(QIODevice::ReadOnly));
        EXPECT_EQ(shippedFile.readAll(), shippedBytes);
        shippedFile.close();
        // The program's own folder must stay empty: saving may not fall back to it, not even when
        // the configuration folder is blocked.
        EXPECT_EQ(
            QDir(user.filePath(QStringLiteral("bin"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
            QStringList());
    }
}

TEST(TfrmMain, BrokenSkinFallsBackToTheDefaultAndStoresIt)
{
    TStarted started(
        std::map<QString, QString>{{QStringLiteral("Skins|Skin"), QStringLiteral("broken.qsk")}});
    // Written before Start(), because the window reads its skin while it is being built.
    started.Folder.WriteBrokenSkin(QStringLiteral("broken.qsk"));
    started.Start();
    ASSERT_FALSE(started.Main->IsTerminated());
    EXPECT_EQ(started.Messages, QStringList{QStringLiteral("Ошибка загрузки шкуры broken.qsk.\r\n"
                                                           "Попытка загрузить кожу по умолчанию.")});
    // The name of the fallback is saved with the other settings when the program ends, so the next
    // start does not try the broken skin again.
    started.Main->Terminate();
    EXPECT_EQ(started.Folder.StoredValue(QStringLiteral("Skins|Skin")), QStringLiteral("default.qsk"));
}

// The program starts reading the skin before the window exists; the window applies it as if it
// had read it itself, failures included.
TEST(TfrmMain, SkinReadBeforeTheWindowAppliesTheSame)
{
    // Two separate folders with the same contents give one window that reads the skin itself and
    // one that gets it ready read; picture, size and outline must agree.
    TStarted plain;
    plain.Start();
    TStarted early;
    early.Start(TfrmMain::PrefetchFirstSkin(early.Folder.Path()));
    ASSERT_FALSE(early.Main->IsTerminated());
    EXPECT_EQ(early.Main->MainPicture, plain.Main->MainPicture);
    EXPECT_EQ(early.Main->size(), plain.Main->size());
    EXPECT_EQ(early.Main->mask(), plain.Main->mask());

    TStarted broken(std::map<QString, QString>{{QStringLiteral("Skins|Skin"), QStringLiteral("broken.qsk")}});
    broken.Folder.WriteBrokenSkin(QStringLiteral("broken.qsk"));
    // Reading ahead reports nothing by itself. The failure is told once, by the window, in the
    // same words as in the test above.
    broken.Start(TfrmMain::PrefetchFirstSkin(broken.Folder.Path()));
    ASSERT_FALSE(broken.Main->IsTerminated());
    EXPECT_EQ(broken.Messages, QStringList{QStringLiteral("Ошибка загрузки шкуры broken.qsk.\r\n"
                                                          "Попытка загрузить кожу по умолчанию.")});
}

TEST(TfrmMain, NoApplicableSkinEndsTheProgramAfterTheMessage)
{
    struct Case
    {
        QString Skin;
        QStringList Messages;
    };
    // For another skin the default is tried next, so two messages appear, and the second no longer
    // promises an attempt. "Default.QSK" counts as the default despite its capitals, so there is
    // nothing left to try and one message is enough.
    const Case cases[] = {
        {QStringLiteral("broken.qsk"),
         {QStringLiteral("Ошибка загрузки шкуры broken.qsk.\r\nПопытка загрузить кожу по умолчанию."),
          QStringLiteral("Ошибка загрузки шкуры broken.qsk.")}},
        {QStringLiteral("Default.QSK"), {QStringLiteral("Ошибка загрузки шкуры Default.QSK.")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Skin.toStdString());
        TStarted started(std::map<QString, QString>{{QStringLiteral("Skins|Skin"), c.Skin}});
        started.Folder.WriteBrokenSkin(QStringLiteral("broken.qsk"));
        started.Folder.WriteBrokenSkin(QStringLiteral("default.qsk"));
        started.Start();
        // The object is still built to the end; a caller learns from IsTerminated() that it must
        // not go on.
        EXPECT_TRUE(started.Main->IsTerminated());
        EXPECT_EQ(started.Messages, c.Messages);
    }
}

TEST(TfrmMain, ShowAndMinimiseToTray)
{
    TStarted started;
    started.Start();
    TfrmMain& main = *started.Main;
    // The signal is emitted directly, which plays a click on the icon without needing a system
    // tray.
    emit main.Tray().Clicked();
    EXPECT_TRUE(main.isVisible());
    main.OnMinimizeClick(nullptr);
    // Lets a hide that was put off until the event loop runs take place before the check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(main.isVisible());
    main.ShowMainForm();
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(main.isMinimized());
}

TEST(TfrmMain, SaveAndRestoreButtonStates)
{
    TStarted started;
    started.Start();
    TfrmMain& main = *started.Main;
    main.SaveButtonStates();
    // Switches on whatever was off, so the restore has to put the saved states back and cannot
    // pass by doing nothing.
    for (TImgButton* button : main.SkinButtons)
        button->SetEnabled(true);
    main.RestoreButtonStates();
    EXPECT_EQ(Column(main), std::string(ButtonColumns::kStart));
}

TEST(TfrmMain, OptionsButtonOpensThePanelOverTheChatAreaAndClosesIt)
{
    TStarted started;
    started.Start();
    TfrmMain& main = *started.Main;
    TImgButton* options = main.SkinButtons[11];
    // The same handler opens and closes the panel, depending on whether one exists. That is why
    // its button must stay on while the panel is open.
    main.OnOptionsClick(options);
    TpnlOptions* panel = main.OptionsOpener().OptionsPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parentWidget(), &main);
    // The panel is a child of the window and not of the chat area, so its geometry has to match
    // that of the area it covers.
    EXPECT_EQ(panel->geometry(), main.pnlCenter()->geometry());
    EXPECT_TRUE(options->ButtonEnabled());
    main.OnOptionsClick(options);
    EXPECT_EQ(main.OptionsOpener().OptionsPanel(), nullptr);
    EXPECT_TRUE(options->ButtonEnabled());
    EXPECT_EQ(Column(main), std::string(ButtonColumns::kStart));
    EXPECT_TRUE(started.Messages.isEmpty()) << started.Messages.join('\n').toStdString();
}
