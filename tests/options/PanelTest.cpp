/*
 * Tests the options panel through the opener that creates, slides and removes it, and checks the
 * format of the event values it stores. The same click on the opener opens the panel and, when it
 * is open, closes it. Both run an event loop while the panel slides, so timers and posted actions
 * can fire in between. Some edits go into the settings at once, others at the close, which also
 * writes the file and applies skin and language. The fakes write to one shared log, so the tests
 * can check the order of steps across them.
 */
#include "EventValue.h"
#include "FakeGalleryHost.h"
#include "FakeSkinChangeHost.h"
#include "FakeWindowServices.h"
#include "ModalDriver.h"
#include "Printers.h"
#include "TClickablePicture.h"
#include "TOptionsOpener.h"
#include "TScrollingCredits.h"
#include "TSizeEdit.h"
#include "TfrmSelectFont.h"
#include "TpnlOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Five fields split by '|' hold the flags for blinking, disk, speaker, sound and top window. The
// text after a '*' is an argument that must survive a change of its flag. Here the speaker flag
// alone is on.
const QString kEnterValue = QStringLiteral("0*arg|0|1*OK|0*ring.wav|0");

class PanelTest : public testing::Test
{
protected:
    // Fills the settings and the gallery before any test opens the panel, because the panel shows
    // what it finds there at that moment.
    void SetUp() override
    {
        Services.Window.show();
        TOptions& options = Services.Settings;
        options.SetValue(QStringLiteral("Chat|NickName"), QStringLiteral("anna"));
        options.SetValue(QStringLiteral("Chat|Avatar"), QStringLiteral("cat"));
        options.SetValue(QStringLiteral("Chat|Language"), QStringLiteral("English"));
        options.SetValue(QStringLiteral("Skins|Skin"), QStringLiteral("blue.qsk"));
        // Family, colour, size and style. The 255 means red, since red sits in the lowest byte,
        // and the "b" means bold.
        options.SetValue(QStringLiteral("Font|Basic"), QStringLiteral("Arial|255|10|b"));
        options.SetValue(QStringLiteral("Events|Enter"), kEnterValue);
        Gallery.Avatars = {QStringLiteral("cat"), QStringLiteral("dog")};
        // The tests choose skins by row: 0 is the one in use, 1 another one, and 2 the default
        // that a failed load falls back to.
        Gallery.Skins = {{QStringLiteral("Blue"), QStringLiteral("blue.qsk"), {}},
                         {QStringLiteral("Green"), QStringLiteral("green.qsk"), {}},
                         {QStringLiteral("Default"), QStringLiteral("default.qsk"), {}}};
    }

    // Returns after the slide-in has ended. The pointer is good until the next Close() or
    // DestroyPanel().
    TpnlOptions* Open()
    {
        Opener.OnOptionsClick();
        return Opener.OptionsPanel();
    }

    // Uses the same click as Open(), so it may be called only while the panel is open. It returns
    // nothing because a fatal GoogleTest assertion needs a void function, and a failure here ends
    // this helper, not the calling test.
    void Close()
    {
        Opener.OnOptionsClick();
        ASSERT_EQ(Opener.OptionsPanel(), nullptr);
    }

    void ClickTopic(TpnlOptions* panel, int row)
    {
        QListWidget* list = panel->lbTopicList;
        // An item view gets its mouse events through the viewport, and visualItemRect uses the
        // viewport's coordinates too.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
    }

    void ChooseSkin(TpnlOptions* panel, int row)
    {
        // Choosing takes two steps: the row merely changes the preview, and the button makes that
        // skin the chosen one.
        panel->lbSkinList->setCurrentRow(row);
        QTest::mouseClick(panel->btnSetSkin, Qt::LeftButton);
    }

    QString Value(const char* key) const { return Services.Settings.GetValue(QString::fromLatin1(key)); }

    // Built from top to bottom and destroyed in reverse, so the opener, which uses the three
    // fakes, goes first, and the log and the directory go last.
    QTemporaryDir Dir;
    QStringList Calls;
    FakeWindowServices Services{Dir.path(), Calls};
    FakeGalleryHost Gallery{Calls};
    FakeSkinChangeHost SkinChange{Calls};
    TOptionsOpener Opener{Services, Gallery, SkinChange};
};

TEST_F(PanelTest, SetupLaysThePanelOverTheChatArea)
{
    TpnlOptions* panel = Open();
    ASSERT_NE(panel, nullptr);
    // The place comes from the fake skin's look. Inside it, a margin of 8 at top and bottom leaves
    // 300 - 16 = 284 for the height, and the pages get what the list's 129 and a right margin of 8
    // leave of the width, 420 - 137 = 283.
    EXPECT_EQ(panel->geometry(), QRect(8, 16, 420, 300));
    EXPECT_EQ(panel->lbTopicList->geometry(), QRect(0, 8, 129, 284));
    EXPECT_EQ(panel->pcOptions->geometry(), QRect(129, 8, 420 - 137, 284));
    EXPECT_EQ(panel->lbTopicList->count(), 8);
    EXPECT_EQ(panel->lbTopicList->item(7)->text(), QStringLiteral("<optlst_about>"));
    // The skin's font height (14) and room between the lines.
    EXPECT_GE(panel->lbTopicList->visualItemRect(panel->lbTopicList->item(1)).height(), 14 + 4);
    // The options button is disabled for the length of the slide and enabled after it, so a second
    // click cannot cut in.
    EXPECT_EQ(Calls, (QStringList{QStringLiteral("DisableButton"), QStringLiteral("EnableButton")}));
}

TEST_F(PanelTest, ReopeningShowsTheTopicOfTheLastClose)
{
    TpnlOptions* panel = Open();
    EXPECT_EQ(panel->pcOptions->currentIndex(), 0);
    // The page is checked right after the click, which works because the click returns when the
    // page slide is over.
    ClickTopic(panel, 3);
    EXPECT_EQ(panel->pcOptions->currentIndex(), 3);
    Close();

    panel = Open();
    EXPECT_EQ(panel->SelectedTopic(), 3);
    EXPECT_EQ(panel->pcOptions->currentIndex(), 3);
}

TEST_F(PanelTest, TopicClicksDuringAPageSlideChangeNothing)
{
    TpnlOptions* panel = Open();
    int clicksDuringSlide = 0;
    QTimer clicker;
    // Fires from the event loop that runs during the slide. Busy() limits the extra clicks to that
    // time, and they alternate between rows 5 and 6, so neither may replace the topic 2 that was
    // asked for.
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        if (panel->Busy()) {
            ClickTopic(panel, 5 + clicksDuringSlide % 2);
            ++clicksDuringSlide;
        }
    });
    clicker.start(30);
    ClickTopic(panel, 2);
    clicker.stop();

    // Without this check a slide that ended before the first tick would let the test pass with
    // nothing tried.
    EXPECT_GT(clicksDuringSlide, 0);
    EXPECT_FALSE(panel->Busy());
    EXPECT_EQ(panel->pcOptions->currentIndex(), 2);
    EXPECT_EQ(panel->SelectedTopic(), 2);
    // The pages have to come to rest at their normal place beside the list, not halfway through
    // the slide.
    EXPECT_EQ(panel->pcOptions->x(), 129);
}

TEST_F(PanelTest, IdentityIsAnnouncedOnlyWhenNickOrAvatarDiffer)
{
    // Typing "xy" and deleting it gives "anna" again, so there is nothing to announce. What counts
    // is the difference from the values at opening, not whether the field was touched.
    const struct
    {
        const char* name;
        const char* typed;
        int backspaces;
        bool announced;
    } cases[] = {
        {"typed and restored", "xy", 2, false}, {"changed", "x", 0, true}, {"untouched", "", 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew in each round, since the "changed" case closes the panel with "annax" in the
        // field.
        Services.Settings.SetValue(QStringLiteral("Chat|NickName"), QStringLiteral("anna"));
        TpnlOptions* panel = Open();
        QTest::keyClicks(panel->eNick, QString::fromLatin1(c.typed));
        for (int i = 0; i < c.backspaces; ++i)
            QTest::keyClick(panel->eNick, Qt::Key_Backspace);
        EXPECT_EQ(panel->IdentityChanged(), c.announced);
        // Drops the calls made while opening, so what is counted below comes from the close.
        Calls.clear();
        Close();
        EXPECT_EQ(Calls.contains(QStringLiteral("SendUserInfo annax cat")), c.announced);
        EXPECT_EQ(Calls.filter(QStringLiteral("SendUserInfo")).size(), c.announced ? 1 : 0);
    }
}

TEST_F(PanelTest, AvatarChosenAndChosenBackLeavesTheIdentityUnchanged)
{
    TpnlOptions* panel = Open();
    const auto choose = [panel](const QString& name) {
        // The name is captured by copy, because the action is kept and runs later from a timer.
        // Clicking the avatar picture opens the dialog and returns when the action has accepted
        // it.
        WhenModalShown<QDialog>([name](QDialog* dialog) {
            auto* list = dialog->findChild<QListWidget*>();
            list->setCurrentItem(list->findItems(name, Qt::MatchExactly).first());
            dialog->accept();
        });
        QTest::mouseClick(panel->imgAvatar, Qt::LeftButton);
    };
    choose(QStringLiteral("dog"));
    EXPECT_EQ(Value("Chat|Avatar"), QStringLiteral("dog"));
    // Both choices are stored at once, yet the identity is compared with the one at opening, so
    // "dog" counts as a change and going back to "cat" undoes it.
    EXPECT_TRUE(panel->IdentityChanged());
    choose(QStringLiteral("cat"));
    EXPECT_FALSE(panel->IdentityChanged());
}

TEST_F(PanelTest, TextEditsAreStoredAtEveryChange)
{
    Services.Settings.SetValue(QStringLiteral("Messages|EnterMsg"), QStringLiteral("hi"));
    TpnlOptions* panel = Open();
    const struct
    {
        QLineEdit* edit;
        const char* key;
    } cases[] = {{panel->eAddress, "Chat|AddressServer"},
                 {panel->eEnterMsg, "Messages|EnterMsg"},
                 {panel->eExitMsg, "Messages|ExitMsg"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        QTest::keyClicks(c.edit, QStringLiteral("10.1"));
        // Compared with the text of the field and not with "10.1", because a field may already
        // hold something, such as the "hi" stored above.
        EXPECT_EQ(Value(c.key), c.edit->text());
        c.edit->clear();
        EXPECT_EQ(Value(c.key), QString());
    }
    // Until the close the edits live in the settings object alone, so there must be no file yet.
    EXPECT_FALSE(QFile::exists(Services.Settings.FileName())) << "the file is written only at close";
}

// The field takes one combination the grab may hold; anything else puts the stored one back.
TEST_F(PanelTest, HotKeyFieldStoresAGrabbableCombinationOrNone)
{
    TpnlOptions* panel = Open();
    // Nothing was stored for the hot key, so this is the default combination.
    EXPECT_EQ(panel->eHotKey->keySequence().toString(QKeySequence::PortableText), "Ctrl+C");
    struct Case
    {
        QKeyCombination Typed;
        const char* Stored;
    };
    // The order matters: the refused letter Q has to bring back Ctrl+Alt+K, which the case before
    // it stored.
    const Case cases[] = {
        {Qt::CTRL | Qt::ALT | Qt::Key_K, "Ctrl+Alt+K"},
        {QKeyCombination(Qt::Key_Q), "Ctrl+Alt+K"}, // a bare letter would eat typing
        {QKeyCombination(Qt::Key_F9), "F9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Stored);
        // Starts a new sequence instead of adding a key to the old one. Clearing the field this
        // way stores nothing, as the list of notices at the end shows.
        panel->eHotKey->clear();
        QTest::keyClick(panel->eHotKey, c.Typed.key(), c.Typed.keyboardModifiers());
        // The edit waits a second for a chord's next key; its end is what the panel acts on.
        QMetaObject::invokeMethod(panel->eHotKey, "editingFinished");
        EXPECT_EQ(Value("Chat|HotKey"), c.Stored);
        EXPECT_EQ(panel->eHotKey->keySequence().toString(QKeySequence::PortableText), c.Stored);
    }
    QTest::mouseClick(panel->btnClearHotKey, Qt::LeftButton);
    EXPECT_EQ(Value("Chat|HotKey"), "");
    // Three notices for four actions: the refused letter sends none, and clearing by the button
    // sends one with an empty value.
    EXPECT_EQ(Calls.filter("HotKeyChanged"),
              QStringList({"HotKeyChanged Ctrl+Alt+K", "HotKeyChanged F9", "HotKeyChanged "}));
}

// Unlike the event flags, the desktop-notice switch is stored at the click: it is one for all rows.
TEST_F(PanelTest, DesktopNoticeBoxIsOnByDefaultAndStoredAtOnce)
{
    TpnlOptions* panel = Open();
    EXPECT_TRUE(panel->cbDesktop->isChecked());
    // Clicks near the left edge, where the tick box is. QCheckBox ignores clicks beyond its
    // caption, and the centre of a wide box may lie there.
    QTest::mouseClick(panel->cbDesktop, Qt::LeftButton, {}, QPoint(4, panel->cbDesktop->height() / 2));
    EXPECT_EQ(Value("Events|Desktop"), "0");
    EXPECT_FALSE(panel->cbDesktop->geometry().intersects(panel->lbEventList->geometry()));
}

// In both shipped languages and on both shipped skins' panel sizes the events page shows every word:
// list captions within the list, every control within the page and clear of the others; and topic
// rows leave room between their lines.
TEST_F(PanelTest, EventsPageAndTopicsFitInBothLanguagesOnBothSkins)
{
    const struct
    {
        const char* Skin;
        int Width;
        int Height;
        int FontHeight;
    } skins[] = {{"default", 556, 266, 12}, {"nocturne", 512, 330, 12}};
    for (const char* file : {"English.lng", "Russian.lng"}) {
        TLanguage language(QStringLiteral(QUILLO_PROGRAM_DIR "/Language"));
        language.Load(QString::fromLatin1(file));
        // Has to be set before the panel opens, because the captions are fetched and laid out
        // then.
        Services.Language = &language;
        for (const auto& skin : skins) {
            SCOPED_TRACE(std::string(file) + " on " + skin.Skin);
            Services.Look.MessageWindowWidth = skin.Width;
            Services.Look.MessageWindowHeight = skin.Height;
            Services.Look.SkinFontHeight = skin.FontHeight;
            Services.Look.SkinFontName = QStringLiteral("DejaVu Sans");
            TpnlOptions* panel = Open();
            ASSERT_NE(panel, nullptr);
            panel->SelectTopic(2);
            QWidget* page = panel->pcOptions->widget(2);
            // Starts at (0, 0), because the controls' geometry is relative to their page and not
            // to the panel.
            const QRect inside(0, 0, panel->pcOptions->width(), panel->pcOptions->height());
            QListWidget* list = panel->lbEventList;
            // A caption may wrap, but its row holds all of it and the list all its rows.
            int rows = 0;
            for (int row = 0; row < list->count(); ++row) {
                const QString text = list->item(row)->text();
                const QRect place = list->visualItemRect(list->item(row));
                // Wraps the text to the row's width less 4 pixels. The height of 1000 is just
                // ample room, so the result is the height the text really needs.
                const QRect needed = list->fontMetrics().boundingRect(QRect(0, 0, place.width() - 4, 1000),
                                                                      Qt::TextWordWrap, text);
                EXPECT_LE(needed.height(), place.height()) << text.toStdString();
                EXPECT_LE(needed.width(), list->viewport()->width()) << text.toStdString();
                rows += place.height();
            }
            // Adding up the row heights shows that no scrolling is needed to see the last event.
            EXPECT_LE(rows, list->viewport()->height());
            QList<QWidget*> controls;
            for (QWidget* control : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                controls << control;
            for (QWidget* control : controls) {
                EXPECT_TRUE(inside.contains(control->geometry())) << control->metaObject()->className();
                // Compares every control with every other one and skips the control itself, which
                // would always overlap.
                for (QWidget* other : controls)
                    EXPECT_TRUE(control == other || !control->geometry().intersects(other->geometry()))
                        << control->metaObject()->className() << " meets "
                        << other->metaObject()->className();
            }
            for (QCheckBox* box : page->findChildren<QCheckBox*>())
                EXPECT_GE(box->width(), box->sizeHint().width()) << box->text().toStdString();
            QListWidget* topics = panel->lbTopicList;
            for (int row = 0; row < topics->count(); ++row)
                EXPECT_GE(topics->visualItemRect(topics->item(row)).height(),
                          topics->fontMetrics().height() + 3);
            Close();
        }
    }
    // The language object ended with its round of the loop, so the fake must not keep pointing to
    // it.
    Services.Language = nullptr;
}

TEST_F(PanelTest, ClosingWithoutChangesWritesTheFileAndReloadsTheLanguage)
{
    Open();
    Calls.clear();
    Close();

    EXPECT_TRUE(QFile::exists(Services.Settings.FileName()));
    // The close saves and reloads even when nothing was edited. The stored "English" becomes the
    // file name "English.lng", the new texts are set after loading, and the button is enabled
    // last.
    EXPECT_EQ(Calls, (QStringList{QStringLiteral("DisableButton"), QStringLiteral("LoadLanguage English.lng"),
                                  QStringLiteral("SetLanguage"), QStringLiteral("EnableButton")}));
}

TEST_F(PanelTest, LanguageRowIsStoredAtOnceButAppliedAtClose)
{
    QDir(Dir.path()).mkdir(QStringLiteral("Language"));
    // The files stay empty, since the list is made from their names. The text file must not show
    // up, which is why the count below is 2.
    for (const char* name : {"English.lng", "Russian.lng", "notes.txt"}) {
        QFile file(Dir.path() + QStringLiteral("/Language/") + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const struct
    {
        const char* stored;
        // "russian" finds its row without regard to case, while "Klingon" has no file and shows
        // English. In both cases the stored value must stay as it was, because showing a row is
        // not choosing it.
        const char* shown;
    } cases[] = {{"russian", "Russian"}, {"Klingon", "English"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Services.Settings.SetValue(QStringLiteral("Chat|Language"), QString::fromLatin1(c.stored));
        TpnlOptions* panel = Open();
        EXPECT_EQ(panel->cblLanguage->count(), 2);
        EXPECT_EQ(panel->cblLanguage->currentText(), QString::fromLatin1(c.shown));
        EXPECT_EQ(Value("Chat|Language"), QString::fromLatin1(c.stored));
        Close();
    }
    TpnlOptions* panel = Open();
    panel->cblLanguage->setCurrentIndex(1);
    EXPECT_EQ(Value("Chat|Language"), QStringLiteral("Russian"));
    EXPECT_FALSE(Calls.contains(QStringLiteral("LoadLanguage Russian.lng")));
    Close();
    EXPECT_TRUE(Calls.contains(QStringLiteral("LoadLanguage Russian.lng")));
}

// When green.qsk fails, a message appears and default.qsk is tried. If that loads, it is stored as
// the new skin. If it fails too, a second message follows, the stored name stays green.qsk and the
// program is ended without restoring the buttons or setting the language.
TEST_F(PanelTest, ChosenSkinIsAppliedAtCloseWithTheFallback)
{
    const QString fallback =
        QStringLiteral("Ошибка загрузки шкуры green.qsk.\r\nПопытка загрузить кожу по умолчанию.");
    const struct
    {
        const char* name;
        std::set<QString> failing;
        QStringList messages;
        const char* skinAfter;
        bool terminated;
    } cases[] = {
        {"loads", {}, {}, "green.qsk", false},
        {"falls back", {QStringLiteral("green.qsk")}, {fallback}, "default.qsk", false},
        {"nothing loads",
         {QStringLiteral("green.qsk"), QStringLiteral("default.qsk")},
         {fallback, QStringLiteral("Ошибка загрузки шкуры green.qsk.")},
         "green.qsk",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier rounds end with another skin stored, and choosing green would be no change if
        // green were already in use.
        Services.Settings.SetValue(QStringLiteral("Skins|Skin"), QStringLiteral("blue.qsk"));
        SkinChange.FailingSkins = c.failing;
        Services.Messages.clear();
        TpnlOptions* panel = Open();
        ChooseSkin(panel, 1);
        ASSERT_TRUE(panel->NewSkin());
        EXPECT_EQ(panel->l14->text(), QStringLiteral("Green"));
        Calls.clear();
        // Clicks the opener directly, because Close() would also demand that the panel is gone,
        // which this test does not ask for when the program ends.
        Opener.OnOptionsClick();

        EXPECT_EQ(Services.Messages, c.messages);
        EXPECT_EQ(Value("Skins|Skin"), QString::fromLatin1(c.skinAfter));
        EXPECT_EQ(Calls.contains(QStringLiteral("Terminate")), c.terminated);
        EXPECT_EQ(Calls.contains(QStringLiteral("RestoreButtonStates")), !c.terminated);
        EXPECT_EQ(Calls.contains(QStringLiteral("SetLanguage")), !c.terminated);
        // The steps before the first load are the same in every case, so the button states are
        // saved and the wait window is up before anything can fail.
        EXPECT_EQ(Calls.mid(0, 4),
                  (QStringList{QStringLiteral("DisableButton"), QStringLiteral("SaveButtonStates"),
                               QStringLiteral("ShowSkinWaitWindow"), QStringLiteral("UnLoadRegions")}));
        // Leaves no panel behind, so the next round's Open() opens one and does not close an old
        // one.
        Opener.DestroyPanel();
    }
}

TEST_F(PanelTest, FailingDefaultSkinEndsTheProgramWithTheOneLineMessage)
{
    Services.Settings.SetValue(QStringLiteral("Skins|Skin"), QStringLiteral("blue.qsk"));
    // Spelled with other capitals to check that the default is recognised without regard to case.
    // Otherwise its failure would lead to a useless second attempt and a second message.
    Gallery.Skins[2].PackageFile = QStringLiteral("Default.QSK");
    SkinChange.FailingSkins = {QStringLiteral("Default.QSK")};
    TpnlOptions* panel = Open();
    ChooseSkin(panel, 2);
    Opener.OnOptionsClick();

    EXPECT_EQ(Services.Messages, QStringList{QStringLiteral("Ошибка загрузки шкуры Default.QSK.")});
    EXPECT_EQ(Calls.filter(QStringLiteral("LoadSkin")), QStringList{QStringLiteral("LoadSkin Default.QSK")});
    EXPECT_TRUE(Calls.contains(QStringLiteral("Terminate")));
    Opener.DestroyPanel();
}

TEST_F(PanelTest, ChoosingTheSkinInUseAgainChangesNothingAtClose)
{
    TpnlOptions* panel = Open();
    EXPECT_EQ(panel->lbSkinList->currentRow(), 0);
    EXPECT_EQ(panel->l14->text(), QStringLiteral("Blue"));
    panel->lbSkinList->setCurrentRow(1);
    EXPECT_EQ(panel->l14->text(), QStringLiteral("Blue")) << "a row click only changes the preview";
    EXPECT_FALSE(panel->NewSkin());
    // Goes to green and back to blue with the button. The choice is compared with the skin in use,
    // so two presses that end where they began load nothing at the close.
    ChooseSkin(panel, 1);
    ChooseSkin(panel, 0);
    EXPECT_FALSE(panel->NewSkin());
    Close();
    EXPECT_TRUE(Calls.filter(QStringLiteral("LoadSkin")).isEmpty());
}

TEST_F(PanelTest, EventFlagsSurviveRowSwitchesAndReachTheStoreOnlyAtClose)
{
    TpnlOptions* panel = Open();
    ClickTopic(panel, 2);
    EXPECT_FALSE(panel->cbBlinkNCS->isChecked());
    EXPECT_TRUE(panel->cbPCSpeaker->isChecked());
    QTest::mouseClick(panel->cbTopWindow, Qt::LeftButton);
    QTest::mouseClick(panel->cbPCSpeaker, Qt::LeftButton);
    // Leaving row 0 must keep its two edited flags in the panel's working copy, and row 3 has to
    // show flags of its own, with the top window off.
    panel->lbEventList->setCurrentRow(3);
    EXPECT_FALSE(panel->cbTopWindow->isChecked());
    QTest::mouseClick(panel->cbDiskA, Qt::LeftButton);
    panel->lbEventList->setCurrentRow(0);
    EXPECT_TRUE(panel->cbTopWindow->isChecked());
    EXPECT_FALSE(panel->cbPCSpeaker->isChecked());
    EXPECT_EQ(Value("Events|Enter"), kEnterValue);
    Close();

    // The speaker went off and the top window on, while "arg", "OK" and "ring.wav" are carried
    // over. The message row had nothing stored, so its one disk flag is written with the other
    // fields empty.
    EXPECT_EQ(Value("Events|Enter"), QStringLiteral("0*arg|0|0*OK|0*ring.wav|1"));
    EXPECT_EQ(Value("Events|Message"), QStringLiteral("0*|1|0*|0*|0"));
    EXPECT_EQ(Value("Events|Link"), QString()) << "a row never shown is stored as it was";
    QFile file(Services.Settings.FileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("0*arg|0|0*OK|0*ring.wav|1"));
}

TEST_F(PanelTest, ProgramEndingDuringTheSlideOutDropsTheRestOfTheClose)
{
    Open();
    // Goes off inside the slide-out's event loop and removes the panel there. After the slide the
    // opener must notice this and stop: nothing is saved, no language is loaded and the button is
    // not enabled again.
    QTimer::singleShot(100, [this] { Opener.DestroyPanel(); });
    Calls.clear();
    Opener.OnOptionsClick();

    EXPECT_EQ(Opener.OptionsPanel(), nullptr);
    EXPECT_EQ(Calls, QStringList{QStringLiteral("DisableButton")});
    EXPECT_FALSE(QFile::exists(Services.Settings.FileName()));
}

TEST_F(PanelTest, CreditsScrollAndStartAgainAfterTheLastLine)
{
    TpnlOptions* panel = Open();
    TScrollingCredits* credits = panel->spAbout;
    ASSERT_EQ(credits->Lines().size(), 19);
    EXPECT_EQ(credits->Lines()[0], QStringLiteral("Quillo 2000 beta 3 (05.04.2000)"));
    EXPECT_EQ(credits->Lines()[6], QStringLiteral("Beta testers:"));
    EXPECT_EQ(credits->Lines()[14], QStringLiteral("Special thanks to:"));
    EXPECT_EQ(credits->geometry(), QRect(8, 8, 400, 210));
    EXPECT_TRUE(credits->Active());

    int steps = 0;
    // One step ahead of the loop moves the text away from offset 0, which is the loop's end
    // condition. The limit of 10000 stops the test if the offset never comes back to 0.
    credits->Step();
    while (credits->Offset() != 0 && steps < 10000) {
        credits->Step();
        ++steps;
    }
    // The area is 210 pixels high, so a round of no more than 210 steps would mean that the text
    // restarted too early.
    EXPECT_GT(steps, 210) << "the whole text scrolls past before it starts again";
    EXPECT_LT(steps, 10000);
    EXPECT_TRUE(credits->Active());
}

TEST(EventValueTest, FlagsAreReadAndWrittenWithTheArgumentsCarried)
{
    const struct
    {
        const char* value;
        bool readable;
        TEventFlags flags;
        const char* written; // all flags turned on
    } cases[] = {
        {"0*|0|1*Call|0*|1", true, {false, false, true, false, true}, "1*|1|1*Call|1*|1"},
        {"1*a*b|256|2*OK|3*c:\\x.wav|0", true, {true, false, true, true, false}, "1*a|1|1*OK|1*c:\\x.wav|1"},
        {"", false, {}, "1*|1|1*|1*|1"},
        {"1|1", false, {}, "1*|1|1*|1*|1"},
        {"x*|0|0*m|0*|0", false, {}, "1*|1|1*m|1*|1"},
        {"1*|0|0|0|0\x1f|junk", true, {true, false, false, false, false}, "1*|1|1*|1*|1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const QString value = QString::fromLatin1(c.value);
        // Starts with every flag on, so an unreadable value has to switch them off and cannot just
        // leave them alone.
        TEventFlags flags{true, true, true, true, true};
        EXPECT_EQ(ReadEventFlags(value, flags), c.readable);
        EXPECT_EQ(flags.Blink, c.flags.Blink);
        EXPECT_EQ(flags.DiskA, c.flags.DiskA);
        EXPECT_EQ(flags.PCSpeaker, c.flags.PCSpeaker);
        EXPECT_EQ(flags.SoundBlaster, c.flags.SoundBlaster);
        EXPECT_EQ(flags.TopWindow, c.flags.TopWindow);
        // Writing works for unreadable values as well: missing fields are filled in with empty
        // arguments, and an argument that can still be found, such as the "m" after "x*|0|", is
        // kept.
        EXPECT_EQ(WriteEventFlags(value, {true, true, true, true, true}), QString::fromLatin1(c.written));
    }
}

TEST_F(PanelTest, FontDialogRoundTripStoresTheRowWhateverTheResult)
{
    TpnlOptions* panel = Open();
    QLabel* sample = panel->FontSamples[0];
    EXPECT_EQ(sample->text(), QStringLiteral("Arial,10"));
    EXPECT_TRUE(sample->font().bold());
    EXPECT_EQ(sample->palette().color(QPalette::WindowText), QColor(Qt::red));

    // Emptied behind the panel's back, so the value that comes back after Cancel must have been
    // written from the row's own font.
    Services.Settings.SetValue(QStringLiteral("Font|Basic"), QString());
    WhenModalShown<TfrmSelectFont>([](TfrmSelectFont* dialog) { dialog->btnCancel->click(); });
    QTest::mouseClick(panel->FontButtons[0], Qt::LeftButton);
    EXPECT_EQ(Value("Font|Basic"), QStringLiteral("Arial|255|10|b"));

    WhenModalShown<TfrmSelectFont>([](TfrmSelectFont* dialog) {
        dialog->lbFonts->setCurrentRow(3);
        dialog->seSize->setValue(12);
        // The font came in bold, so this click turns bold off and the style field ends up empty in
        // the stored value.
        dialog->sbBold->click();
        dialog->btnOK->click();
    });
    QTest::mouseClick(panel->FontButtons[0], Qt::LeftButton);
    EXPECT_EQ(sample->text(), QStringLiteral("Times New Roman,12"));
    EXPECT_EQ(Value("Font|Basic"), QStringLiteral("Times New Roman|255|12|"));
}

TEST_F(PanelTest, FontButtonsFitTheirLongestCaptionAndSamplesStayBesideThem)
{
    // The fake language answers "<optfnt_private>" and the like: wider than the plain 100 pixels.
    TpnlOptions* panel = Open();
    for (std::size_t row = 0; row < panel->FontButtons.size(); ++row) {
        SCOPED_TRACE(row);
        QPushButton* button = panel->FontButtons[row];
        EXPECT_GE(button->width(), button->sizeHint().width());
        // All buttons share one width, so the samples beside them can line up.
        EXPECT_EQ(button->width(), panel->FontButtons[0]->width());
        EXPECT_GT(panel->FontSamples[row]->x(), button->geometry().right());
    }
    Close();
}

TEST_F(PanelTest, CheckBoxesHaveWhiteCaptionsAndAVisibleTick)
{
    TpnlOptions* panel = Open();
    for (QCheckBox* box : {panel->cbSearchServer, panel->cbBlinkNCS, panel->cbDiskA, panel->cbPCSpeaker,
                           panel->cbSoundBlaster, panel->cbTopWindow}) {
        SCOPED_TRACE(box->text().toStdString());
        const QPalette& palette = box->palette();
        EXPECT_EQ(palette.color(QPalette::WindowText), QColor(Qt::white));
        // The tick is drawn in the Text colour on Base, so it would vanish if the two were the
        // same.
        EXPECT_NE(palette.color(QPalette::Text), palette.color(QPalette::Base));
    }
    Close();
}

TEST_F(PanelTest, EmptyOrMalformedValuesStillOpenThePanel)
{
    for (const char* key : {"Font|Whisper", "Events|Exit", "Chat|SearchServer", "Skins|Skin", "Chat|Avatar"})
        Services.Settings.SetValue(QString::fromLatin1(key), QString());
    Services.Settings.SetValue(QStringLiteral("Font|Think"), QStringLiteral("Arial|red|ten|"));
    Services.Settings.SetValue(QStringLiteral("Events|Request"), QStringLiteral("yes"));
    TpnlOptions* panel = Open();
    ASSERT_NE(panel, nullptr);
    // The empty font value and the one with words in place of its numbers both have to end in a
    // usable font, Arial 10, and not in a blank sample.
    EXPECT_EQ(panel->FontSamples[1]->text(), QStringLiteral("Arial,10"));
    EXPECT_EQ(panel->FontSamples[2]->text(), QStringLiteral("Arial,10"));
    EXPECT_FALSE(panel->cbSearchServer->isChecked());
    EXPECT_FALSE(panel->cbSearchServer->isEnabled());
    // An empty skin name matches no row, so none is current and the name label stays empty.
    EXPECT_EQ(panel->lbSkinList->currentRow(), -1);
    EXPECT_TRUE(panel->l14->text().isEmpty());
    EXPECT_TRUE(panel->imgAvatar->pixmap().isNull());
    // Showing the row is enough to have it rewritten at the close: "yes" reads as all flags off
    // and is stored in the full form with five fields.
    panel->lbEventList->setCurrentRow(2);
    EXPECT_FALSE(panel->cbTopWindow->isChecked());
    Close();
    EXPECT_EQ(Value("Events|Request"), QStringLiteral("0*|0|0*|0*|0"));
}

} // namespace
