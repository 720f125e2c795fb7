/*
 * Tests the font, colour, avatar and server list dialogs against fakes for the main window and the
 * gallery. A test prepares the fakes, builds a dialog on them, sends it mouse and key events
 * through QTest and reads its public widgets and result. Dialogs run with exec() block the caller,
 * so WhenModalShown is set up beforehand and acts from inside the dialog's own event loop. The
 * colour and avatar tests extend the common fixture with an open dialog and a filled gallery.
 */
#include "FakeGalleryHost.h"
#include "FakeWindowServices.h"
#include "ModalDriver.h"
#include "Printers.h"
#include "TColorPicture.h"
#include "TColorSwatch.h"
#include "TSizeEdit.h"
#include "TfrmEditServerList.h"
#include "TfrmSelectAvatar.h"
#include "TfrmSelectColor.h"
#include "TfrmSelectFont.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in the global
// namespace, where QColor is declared, and not in the unnamed one below. name() leaves out the
// alpha value, so two colours that differ in alpha alone print alike in a failure.
void PrintTo(const QColor& color, std::ostream* os)
{
    *os << color.name().toStdString();
}

namespace {

class DialogsTest : public testing::Test
{
protected:
    // The order of these members matters: Services takes the path of Dir and a reference to Calls,
    // and Gallery takes the same Calls. Both are therefore built after what they use and destroyed
    // before it.
    QTemporaryDir Dir;
    QStringList Calls;
    FakeWindowServices Services{Dir.path(), Calls};
    FakeGalleryHost Gallery{Calls};
};

TFontSpec Font(const QString& family, int size, QColor color = Qt::black, bool italic = false)
{
    TFontSpec fontSpec{QFont(family), color};
    fontSpec.Font.setPointSize(size);
    fontSpec.Font.setItalic(italic);
    return fontSpec;
}

TEST_F(DialogsTest, FontDialogShowsTheLoadedFont)
{
    TfrmSelectFont dialog(Services, &Services.Window);
    // The lower-case name checks that the list row is found without regard to case, since the row
    // itself reads "Arial".
    dialog.LoadFont(Font(QStringLiteral("arial"), 12, Qt::red, true));

    EXPECT_EQ(dialog.lbFonts->currentItem()->text(), QStringLiteral("Arial"));
    EXPECT_EQ(dialog.seSize->value(), 12);
    EXPECT_FALSE(dialog.sbBold->isChecked());
    EXPECT_TRUE(dialog.sbItalic->isChecked());
    EXPECT_FALSE(dialog.sbUnderLine->isChecked());
    EXPECT_FALSE(dialog.sbStrikeOut->isChecked());
    EXPECT_EQ(dialog.pnlColor->Color(), QColor(Qt::red));
    EXPECT_EQ(dialog.stABC->text(), QStringLiteral("AaBbCc 123"));
    EXPECT_TRUE(dialog.stABC->font().italic());
    // No language is set in the fake services, so a caption comes back as its key in angle
    // brackets. That proves which key the dialog asked for.
    EXPECT_EQ(dialog.btnOK->text(), QStringLiteral("<sysbut_ok>"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("<wndsf_caption>"));
}

TEST_F(DialogsTest, FontDialogOkWithoutChangeReturnsTheSameFont)
{
    const TFontSpec loaded = Font(QStringLiteral("Times New Roman"), 14, QColor(0x12, 0x34, 0x56));
    TfrmSelectFont dialog(Services, &Services.Window);
    dialog.LoadFont(loaded);
    // Has to come before exec(), which returns only when the dialog closes. The Return key then
    // presses the default button from inside that loop.
    WhenModalShown<TfrmSelectFont>([](TfrmSelectFont* shown) { QTest::keyClick(shown, Qt::Key_Return); });

    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    // Compares the whole QFont, so an attribute the dialog sets in passing while it loads the font
    // would fail here, even with family and size unchanged.
    EXPECT_EQ(dialog.SelectedFont().Font, loaded.Font);
    EXPECT_EQ(dialog.SelectedFont().Color, loaded.Color);
}

TEST_F(DialogsTest, UnknownTypefaceIsKeptWhileTheListShowsTheFirstRow)
{
    TfrmSelectFont dialog(Services, &Services.Window);
    // The size field stops at 30, yet the loaded 40 must survive. Showing the clamped number may
    // not count as a user's edit, or merely opening the dialog would shrink the font.
    dialog.LoadFont(Font(QStringLiteral("Verdana"), 40, Qt::black));

    EXPECT_EQ(dialog.lbFonts->currentRow(), 0);
    EXPECT_EQ(dialog.SelectedFont().Font.family(), QStringLiteral("Verdana"));
    EXPECT_EQ(dialog.seSize->value(), 30);
    EXPECT_EQ(dialog.SelectedFont().Font.pointSize(), 40);

    // A row chosen afterwards does replace the family that was kept from loading.
    dialog.lbFonts->setCurrentRow(4);
    EXPECT_EQ(dialog.SelectedFont().Font.family(), QStringLiteral("Courier"));
}

TEST_F(DialogsTest, StyleTogglesAreIndependent)
{
    TfrmSelectFont dialog(Services, &Services.Window);
    dialog.LoadFont(Font(QStringLiteral("Arial"), 10, Qt::black));
    dialog.show();

    QTest::mouseClick(dialog.sbBold, Qt::LeftButton);
    QTest::mouseClick(dialog.sbUnderLine, Qt::LeftButton);
    QTest::mouseClick(dialog.sbStrikeOut, Qt::LeftButton);
    QTest::mouseClick(dialog.sbStrikeOut, Qt::LeftButton);

    const QFont font = dialog.SelectedFont().Font;
    EXPECT_TRUE(font.bold());
    EXPECT_FALSE(font.italic());
    EXPECT_TRUE(font.underline());
    EXPECT_FALSE(font.strikeOut());
    EXPECT_TRUE(dialog.sbBold->isChecked());
}

TEST_F(DialogsTest, SizeFieldReadsTextThatIsNotANumberAsEight)
{
    // Text that is no number gives 8, and numbers are held between 8 and 30, so "99" becomes 30
    // and "3" becomes 8. The font starts at 20, which none of the cases expects, so a value left
    // over from loading cannot pass.
    const struct
    {
        const char* typed;
        int size;
    } cases[] = {{"12", 12}, {"abc", 8}, {"99", 30}, {"3", 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        TfrmSelectFont dialog(Services, &Services.Window);
        dialog.LoadFont(Font(QStringLiteral("Arial"), 20, Qt::black));
        dialog.show();
        QLineEdit* edit = dialog.seSize->findChild<QLineEdit*>();
        // Selecting everything makes the typed text replace the old 20 instead of joining it. Tab
        // then moves the focus away, which ends the edit.
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        QTest::keyClick(edit, Qt::Key_Tab);
        EXPECT_EQ(dialog.SelectedFont().Font.pointSize(), c.size);
    }
}

TEST_F(DialogsTest, ColourDialogFromTheSwatchSetsTheSampleWhateverItsResult)
{
    // The click at (100, 0) picks white. OK therefore has to leave white in the swatch, and Cancel
    // has to leave the blue that the font was loaded with.
    const struct
    {
        bool accept;
        QColor swatch;
    } cases[] = {{true, Qt::white}, {false, Qt::blue}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.accept);
        TfrmSelectFont dialog(Services, &Services.Window);
        dialog.LoadFont(Font(QStringLiteral("Arial"), 10, Qt::blue));
        dialog.show();
        QColor offered;
        // Set up before the swatch is clicked, because that click opens the modal dialog and comes
        // back only after it has closed. For the same reason the local variables may be captured
        // by reference.
        WhenModalShown<TfrmSelectColor>([&](TfrmSelectColor* colors) {
            offered = colors->pnlOldColor->Color();
            QTest::mouseClick(colors->imgPalette, Qt::LeftButton, {}, QPoint(100, 0));
            (c.accept ? colors->btnOK : colors->btnCancel)->click();
        });
        QTest::mouseClick(dialog.pnlColor, Qt::LeftButton);

        EXPECT_EQ(offered, QColor(Qt::blue));
        EXPECT_EQ(dialog.pnlColor->Color(), c.swatch);
        EXPECT_EQ(dialog.SelectedFont().Color, c.swatch);
    }
}

class ColorDialogTest : public DialogsTest
{
protected:
    void SetUp() override
    {
        Dialog = std::make_unique<TfrmSelectColor>(Services, &Services.Window);
        // Both swatches start red, so a test can tell a new pick, which changes one of them, from
        // a restored colour.
        Dialog->pnlNewColor->SetColor(Qt::red);
        Dialog->pnlOldColor->SetColor(Qt::red);
        Dialog->show();
    }
    // Belongs to the derived fixture, so it is destroyed before the base class's Services, whose
    // window and settings the dialog was given.
    std::unique_ptr<TfrmSelectColor> Dialog;
};

TEST_F(ColorDialogTest, PicturesHaveTheirSizesAndCaptions)
{
    EXPECT_EQ(Dialog->imgPalette->size(), QSize(384, 108));
    EXPECT_EQ(Dialog->imgBlack->size(), QSize(384, 24));
    EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("<wndsc_caption>"));
    EXPECT_FALSE(Dialog->Tracking());
}

TEST_F(ColorDialogTest, PicksAtTheEdges)
{
    // The top row is white at the left, middle and right. In row 64, columns 0 and 128 lie a third
    // of the 384 columns apart and give pure blue and pure red. The strip runs from 255 down to 67
    // and not to 0, so its right end is a dark grey.
    const struct
    {
        const char* where;
        bool strip;
        QPoint at;
        QColor color;
    } cases[] = {
        {"field top left", false, {1, 0}, Qt::white}, // QTest reads (0, 0) as the centre
        {"field top middle", false, {200, 0}, Qt::white},
        {"field top right", false, {383, 0}, Qt::white},
        {"field full blue", false, {0, 64}, Qt::blue},
        {"field full red", false, {128, 64}, Qt::red},
        {"strip left", true, {0, 12}, QColor(255, 255, 255)},
        {"strip right", true, {383, 12}, QColor(67, 67, 67)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        TColorPicture* picture = c.strip ? Dialog->imgBlack : Dialog->imgPalette;
        // The colour is read between press and release, so the press alone has to pick it.
        // Tracking must be on for just that time.
        QTest::mousePress(picture, Qt::LeftButton, {}, c.at);
        EXPECT_TRUE(Dialog->Tracking());
        EXPECT_EQ(Dialog->pnlNewColor->Color(), c.color);
        QTest::mouseRelease(picture, Qt::LeftButton, {}, c.at);
        EXPECT_FALSE(Dialog->Tracking());
    }
}

TEST_F(ColorDialogTest, DragFollowsThePointerAndStopsAtTheEdge)
{
    QTest::mousePress(Dialog->imgBlack, Qt::LeftButton, {}, QPoint(0, 5));
    QTest::mouseMove(Dialog->imgBlack, QPoint(383, 5));
    EXPECT_EQ(Dialog->pnlNewColor->Color(), QColor(67, 67, 67));
    // Past the right edge the pointer is held at the last column.
    QTest::mouseMove(Dialog->imgBlack, QPoint(500, 40));
    EXPECT_EQ(Dialog->pnlNewColor->Color(), QColor(67, 67, 67));
    EXPECT_TRUE(Dialog->imgBlack->Confined());
    QTest::mouseRelease(Dialog->imgBlack, Qt::LeftButton, {}, QPoint(383, 5));
    EXPECT_FALSE(Dialog->imgBlack->Confined());

    QTest::mouseMove(Dialog->imgBlack, QPoint(0, 5));
    EXPECT_EQ(Dialog->pnlNewColor->Color(), QColor(67, 67, 67)) << "moves without a held button pick nothing";
}

TEST_F(ColorDialogTest, OldColourSwatchRestoresTheStartingColour)
{
    QTest::mouseClick(Dialog->imgPalette, Qt::LeftButton, {}, QPoint(10, 0));
    // Fatal on purpose: if the new colour were still red, the restore below would pass without
    // having done anything.
    ASSERT_EQ(Dialog->pnlNewColor->Color(), QColor(Qt::white));
    QTest::mouseClick(Dialog->pnlOldColor, Qt::LeftButton);
    EXPECT_EQ(Dialog->pnlNewColor->Color(), QColor(Qt::red));
}

class AvatarDialogTest : public DialogsTest
{
protected:
    void SetUp() override
    {
        // Forty padded names, "cat00" to "cat39", make the list long enough to need scrolling.
        // "ant" comes last here, at index 42, but sorts first, and "zebra" and "Zebra" differ in
        // case alone.
        for (int i = 0; i < 40; ++i)
            Gallery.Avatars << QStringLiteral("cat%1").arg(i, 2, 10, QLatin1Char('0'));
        Gallery.Avatars << QStringLiteral("zebra") << QStringLiteral("Zebra") << QStringLiteral("ant");
    }
};

TEST_F(AvatarDialogTest, RowsSortByCaptionAndKeepTheirOwnPictures)
{
    TfrmSelectAvatar dialog(Services, Gallery, &Services.Window);
    dialog.show();
    ASSERT_EQ(dialog.lvAvatars->count(), Gallery.Avatars.size());
    EXPECT_EQ(dialog.lvAvatars->item(0)->text(), QStringLiteral("ant"));
    // Neighbours may compare equal, because the two zebras do so once case is ignored.
    for (int row = 1; row < dialog.lvAvatars->count(); ++row)
        EXPECT_LE(dialog.lvAvatars->item(row - 1)->text().compare(dialog.lvAvatars->item(row)->text(),
                                                                  Qt::CaseInsensitive),
                  0);
    const QImage antPicture =
        Gallery.AvatarImage(static_cast<int>(Gallery.Avatars.indexOf(QStringLiteral("ant"))));
    // "ant" has gallery index 42, so its hue is 42 * 40 % 360 = 240, blue. A row that took its
    // picture by row number would show the hue of index 0, red.
    EXPECT_EQ(dialog.lvAvatars->item(0)->icon().pixmap(38, 38).toImage().pixelColor(5, 5),
              antPicture.pixelColor(5, 5));
}

TEST_F(AvatarDialogTest, CurrentAvatarIsPreselectedByExactNameAndScrolledIntoView)
{
    const struct
    {
        const char* current;
        // An empty string means that no row is selected. "ZEBRA" matches neither spelling exactly,
        // so it selects nothing, although the list sorts without regard to case.
        const char* selected;
    } cases[] = {{"zebra", "zebra"}, {"Zebra", "Zebra"}, {"ZEBRA", ""}, {"none", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        TfrmSelectAvatar dialog(Services, Gallery, &Services.Window);
        dialog.CurrentAvatar = QString::fromLatin1(c.current);
        dialog.show();
        EXPECT_EQ(dialog.SelectedAvatar(), QString::fromLatin1(c.selected));
        // The list may have a current item that is not selected, so both are checked before its
        // place in the view is tested.
        if (QListWidgetItem* item = dialog.lvAvatars->currentItem(); item && item->isSelected()) {
            const QRect shown = dialog.lvAvatars->visualItemRect(item);
            EXPECT_TRUE(dialog.lvAvatars->viewport()->rect().intersects(shown));
        }
    }
}

TEST_F(AvatarDialogTest, DoubleClickChoosesTheRowUnderIt)
{
    TfrmSelectAvatar dialog(Services, Gallery, &Services.Window);
    // Starts on another row, so "ant" can only be the result if the double click moved the
    // selection.
    dialog.CurrentAvatar = QStringLiteral("cat05");
    WhenModalShown<TfrmSelectAvatar>([](TfrmSelectAvatar* shown) {
        QListWidgetItem* ant = shown->lvAvatars->findItems(QStringLiteral("ant"), Qt::MatchExactly).first();
        // Scrolling has to come first, because visualItemRect gives viewport coordinates and the
        // preselected row may have scrolled "ant" out of sight.
        shown->lvAvatars->scrollToItem(ant);
        const QPoint at = shown->lvAvatars->visualItemRect(ant).center();
        QTest::mouseClick(shown->lvAvatars->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(shown->lvAvatars->viewport(), Qt::LeftButton, {}, at);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.SelectedAvatar(), QStringLiteral("ant"));
}

TEST_F(AvatarDialogTest, EmptyGalleryGivesNoChoice)
{
    Gallery.Avatars.clear();
    TfrmSelectAvatar dialog(Services, Gallery, &Services.Window);
    dialog.CurrentAvatar = QStringLiteral("cat");
    WhenModalShown<TfrmSelectAvatar>([](TfrmSelectAvatar* shown) { shown->btnOK->click(); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    // Stricter than isEmpty(): accepting an empty gallery must give a null string, not just one
    // without characters, even though a current avatar was set.
    EXPECT_TRUE(dialog.SelectedAvatar().isNull());
}

TEST_F(DialogsTest, ServerListEditorButtonsChangeNothing)
{
    Services.Settings.Servers() = {QStringLiteral("10.0.0.1")};
    TfrmEditServerList dialog(Services, &Services.Window);
    dialog.show();
    EXPECT_EQ(dialog.btnUp->text(), QStringLiteral("<sysbut_up>"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("<wndsl_caption>"));
    // Gives the Add button something it could add, so that the empty list below says something
    // about the button and not about a blank field.
    QTest::keyClicks(dialog.eAddress, QStringLiteral("10.0.0.2"));
    for (QPushButton* button :
         {dialog.btnAdd, dialog.btnDelete, dialog.btnClear, dialog.btnUp, dialog.btnDown})
        QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(dialog.lbList->count(), 0);
    // The stored list must come through the delete and clear clicks with its one address.
    EXPECT_EQ(Services.Settings.Servers(), QStringList{QStringLiteral("10.0.0.1")});
    EXPECT_TRUE(dialog.isVisible());
}

} // namespace
