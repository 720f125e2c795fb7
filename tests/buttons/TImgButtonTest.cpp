/*
 * Drives an image button in a shown window with synthetic pointer, key, tooltip and accessibility
 * events, then compares its frame number, its painted pixels and the clicks it reports. Glyph
 * strips have one flat colour per frame, so a single pixel of a window grab tells which frame is
 * on screen. The fixture loads a strip and installs a recording click handler, but the button
 * stays hidden and off until Place is called. Except where that first state is the subject, tests
 * therefore call Place before sending events.
 */
#include "TImgButton.h"

#include "Printers.h"

#include <QAccessible>
#include <QEnterEvent>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPalette>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kStripWidth = 20;
constexpr QRgb kKey = 0xFFFF00FF;
constexpr QRgb kBackground = 0xFFFF0000;
constexpr QRgb kFrameColours[kButtonFrameCount] = {0xFF101010, 0xFF00A000, 0xFF0000C0, 0xFFE0E000};
// Points are in button coordinates and suit the 20 by 15 frame of a 60-row strip: x 30 is past the
// right side, while x 0 and y 0 still lie inside the widget.
constexpr QPoint kInside(10, 7);
constexpr QPoint kOutside(30, 7);
constexpr QPoint kLeftEdge(0, 7);
constexpr QPoint kTopEdge(10, 0);
constexpr QPoint kPlace(40, 30);

// Four bands of distinct colours, each with one key-coloured pixel at (1, 1) of its band; rows past
// the fourth band, and the bottom-left pixel, hold the key.
QImage MakeStrip(int height)
{
    QImage strip(kStripWidth, height, QImage::Format_RGB32);
    strip.fill(kKey);
    // Integer division drops the remainder: a height of 62 gives bands of 15 rows and leaves rows
    // 60 and 61 in the key colour.
    const int frameHeight = height / kButtonFrameCount;
    for (int k = 0; k < kButtonFrameCount; ++k) {
        for (int y = 0; y < frameHeight; ++y)
            for (int x = 0; x < kStripWidth; ++x)
                strip.setPixel(x, k * frameHeight + y, kFrameColours[k]);
        strip.setPixel(1, k * frameHeight + 1, kKey);
    }
    // The button takes its transparent colour from this pixel. When the height divides by four it
    // belongs to the last band, so it has to be set after the bands are painted.
    strip.setPixel(0, height - 1, kKey);
    return strip;
}

class ImgButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FWindow.setWindowFlags(Qt::FramelessWindowHint);
        QPalette palette;
        palette.setColor(QPalette::Window, QColor::fromRgb(kBackground));
        FWindow.setPalette(palette);
        FWindow.setAutoFillBackground(true);
        FWindow.setGeometry(100, 100, 200, 150);
        FButton = new TImgButton(&FWindow);
        FButton->SetGlyph(MakeStrip(60));
        FButton->setToolTip("Connect");
        // The handler notes the frame shown at the moment of the click, so FClickFrames gives both
        // the number of clicks and their order relative to frame changes.
        FButton->SetOnButtonClick([this](TCustomImgButton* sender) {
            FClickFrames.push_back(sender->GlyphNum());
            EXPECT_EQ(sender, FButton);
        });
        FWindow.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&FWindow));
    }

    void Place() { TCustomImgButton::PlaceButton(FButton, kPlace.x(), kPlace.y(), &FWindow); }

    void Enter()
    {
        QEnterEvent event(kInside, FButton->mapTo(&FWindow, kInside), FButton->mapToGlobal(kInside));
        QCoreApplication::sendEvent(FButton, &event);
    }

    void Leave()
    {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(FButton, &event);
    }

    // Grabbing the window rather than the button makes the background appear under transparent
    // pixels; the grab starts at the button's corner, so the point is in button coordinates.
    QRgb Shown(QPoint at) { return FWindow.grab(FButton->geometry()).toImage().pixel(at); }

    QWidget FWindow;
    TImgButton* FButton = nullptr;
    std::vector<int> FClickFrames;
};

TEST_F(ImgButtonTest, FramesAreQuarterBandsAndLeftoverRowsAreNeverShown)
{
    struct Case
    {
        int height;
        int frameHeight;
    };
    for (const Case c : {Case{60, 15}, Case{62, 15}, Case{63, 15}, Case{64, 16}}) {
        SCOPED_TRACE(c.height);
        FButton->SetGlyph(MakeStrip(c.height));
        // From the second pass on the button was left on frame 3, so this shows that loading a
        // strip sets it back to bfOff.
        EXPECT_EQ(FButton->GlyphNum(), bfOff);
        EXPECT_EQ(FButton->TransparentColor(), kKey);
        Place();
        EXPECT_EQ(FButton->size(), QSize(kStripWidth, c.frameHeight));
        for (int k = 0; k < kButtonFrameCount; ++k) {
            SCOPED_TRACE(k);
            FButton->SetGlyphNum(k);
            // The lowest row of a frame could show a neighbouring band if the bands were cut
            // wrongly: for height 62 and k 3 it is strip row 3 * 15 + 14 = 59.
            EXPECT_EQ(Shown(QPoint(10, c.frameHeight - 1)), kFrameColours[k]);
            EXPECT_EQ(Shown(QPoint(1, 1)), kBackground);
        }
    }
}

TEST_F(ImgButtonTest, TransparentColourIsTakenAgainOnEveryLoad)
{
    QImage strip = MakeStrip(60);
    // Row 59 is the last of 60, so this pixel replaces kKey as the transparent colour. Band 1 then
    // turns see-through, and its key-coloured pixel at (1, 1) is painted as an ordinary colour.
    strip.setPixel(0, 59, kFrameColours[1]);
    FButton->SetGlyph(strip);
    Place();
    EXPECT_EQ(FButton->TransparentColor(), kFrameColours[1]);
    FButton->SetGlyphNum(bfPressed);
    EXPECT_EQ(Shown(kInside), kBackground);
    EXPECT_EQ(Shown(QPoint(1, 1)), kKey);
}

TEST_F(ImgButtonTest, OnlyFramesZeroToThreeCanBeShown)
{
    Place();
    for (int frame : {-1, 4, 100}) {
        FButton->SetGlyphNum(frame);
        EXPECT_EQ(FButton->GlyphNum(), bfNormal);
    }
}

TEST_F(ImgButtonTest, StaysHiddenAndOffUntilPlaced)
{
    EXPECT_FALSE(FButton->isVisible());
    EXPECT_FALSE(FButton->ButtonEnabled());
    Enter();
    EXPECT_EQ(FButton->GlyphNum(), bfOff);

    // The parent is declared first so that the button is destroyed before it; the other way round,
    // the parent would delete a child that lives on the stack.
    QWidget other;
    TImgButton button;
    button.SetGlyph(MakeStrip(60));
    TCustomImgButton::PlaceButton(&button, 5, 6, &other);
    EXPECT_EQ(button.parentWidget(), &other);
    EXPECT_EQ(button.pos(), QPoint(5, 6));
    EXPECT_EQ(button.GlyphNum(), bfNormal);
    EXPECT_TRUE(button.ButtonEnabled());
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
    // The parent is never shown, so isVisible would be false here; isHidden tells only whether the
    // button itself was hidden.
    EXPECT_FALSE(button.isHidden());
}

enum class TAct
{
    Enter,
    Leave,
    PressLeft,
    PressRight,
    MoveHeld,
    ReleaseLeft,
    ReleaseRight,
};

struct Step
{
    TAct act;
    QPoint at;
    int frame;
};

struct Sequence
{
    const char* name;
    std::vector<Step> steps;
    std::vector<int> clickFrames;
};

TEST_F(ImgButtonTest, PointerSequencesShowTheirFramesAndClicks)
{
    // Frames 1, 2 and 3 are pressed, hot and normal. A click is reported before the release
    // changes the frame: a left release at x 0 logs frame 1 and then shows 3, because the edge
    // lies in the widget but counts as away. Coming back while pressed shows 2, so the click after
    // it logs 2.
    const std::vector<Sequence> sequences = {
        {"right press shows no pressed frame",
         {{TAct::Enter, kInside, 2}, {TAct::PressRight, kInside, 2}, {TAct::ReleaseRight, kInside, 2}},
         {}},
        {"right release away shows frame 3",
         {{TAct::Enter, kInside, 2}, {TAct::PressRight, kInside, 2}, {TAct::ReleaseRight, kOutside, 3}},
         {}},
        {"leave and come back while pressed",
         {{TAct::Enter, kInside, 2},
          {TAct::PressLeft, kInside, 1},
          {TAct::MoveHeld, kOutside, 3},
          {TAct::MoveHeld, kInside, 2},
          {TAct::ReleaseLeft, kInside, 2}},
         {2}},
        {"release outside after leaving",
         {{TAct::Enter, kInside, 2},
          {TAct::PressLeft, kInside, 1},
          {TAct::MoveHeld, kOutside, 3},
          {TAct::ReleaseLeft, kOutside, 3}},
         {}},
        {"release outside without a move",
         {{TAct::Enter, kInside, 2}, {TAct::PressLeft, kInside, 1}, {TAct::ReleaseLeft, kOutside, 3}},
         {}},
        {"release on the left edge clicks but counts as away",
         {{TAct::Enter, kInside, 2}, {TAct::PressLeft, kInside, 1}, {TAct::ReleaseLeft, kLeftEdge, 3}},
         {1}},
        {"release on the top edge clicks but counts as away",
         {{TAct::Enter, kInside, 2}, {TAct::PressLeft, kInside, 1}, {TAct::ReleaseLeft, kTopEdge, 3}},
         {1}},
        {"a right press during a left press changes nothing",
         {{TAct::Enter, kInside, 2},
          {TAct::PressLeft, kInside, 1},
          {TAct::PressRight, kInside, 1},
          {TAct::ReleaseRight, kInside, 2},
          {TAct::ReleaseLeft, kInside, 2}},
         {2}},
    };
    Place();
    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        // A sequence may end on the hot frame, so Leave brings the button back to normal before
        // the next one.
        Leave();
        FClickFrames.clear();
        for (const Step& step : sequence.steps) {
            switch (step.act) {
            case TAct::Enter:
                Enter();
                break;
            case TAct::Leave:
                Leave();
                break;
            case TAct::PressLeft:
                QTest::mousePress(FButton, Qt::LeftButton, {}, step.at);
                break;
            case TAct::PressRight:
                QTest::mousePress(FButton, Qt::RightButton, {}, step.at);
                break;
            case TAct::MoveHeld:
                QTest::mouseMove(FButton, step.at);
                break;
            case TAct::ReleaseLeft:
                QTest::mouseRelease(FButton, Qt::LeftButton, {}, step.at);
                break;
            case TAct::ReleaseRight:
                QTest::mouseRelease(FButton, Qt::RightButton, {}, step.at);
                break;
            }
            EXPECT_EQ(FButton->GlyphNum(), step.frame) << "after step " << static_cast<int>(step.act);
        }
        EXPECT_EQ(FClickFrames, sequence.clickFrames);
    }
}

TEST_F(ImgButtonTest, SwitchingOnUnderThePointerShowsNormalUntilReentered)
{
    Place();
    FButton->SetEnabled(false);
    // An enter received while off is not remembered, so switching on gives bfNormal until the next
    // enter event.
    Enter();
    FButton->SetEnabled(true);
    EXPECT_EQ(FButton->GlyphNum(), bfNormal);
    Leave();
    EXPECT_EQ(FButton->GlyphNum(), bfNormal);
    Enter();
    EXPECT_EQ(FButton->GlyphNum(), bfHot);
}

TEST_F(ImgButtonTest, OffButtonIgnoresThePointerButKeepsHintAndCursor)
{
    Place();
    FButton->SetEnabled(false);
    Enter();
    EXPECT_EQ(FButton->GlyphNum(), bfOff);
    QTest::mouseClick(FButton, Qt::LeftButton, {}, kInside);
    Leave();
    EXPECT_EQ(FButton->GlyphNum(), bfOff);
    EXPECT_TRUE(FClickFrames.empty());

    // SetEnabled keeps its own flag: the widget stays enabled for Qt while the button ignores
    // clicks.
    EXPECT_TRUE(FButton->isEnabled());
    EXPECT_EQ(FButton->cursor().shape(), Qt::PointingHandCursor);
    QHelpEvent help(QEvent::ToolTip, kInside, FButton->mapToGlobal(kInside));
    QCoreApplication::sendEvent(FButton, &help);
    EXPECT_EQ(QToolTip::text(), "Connect");
    QToolTip::hideText();
}

TEST_F(ImgButtonTest, ClickHandlerRunsBeforeTheReleaseFrame)
{
    struct Case
    {
        const char* name;
        bool switchOnAgain;
        int frameAfter;
    };
    Place();
    // Switching off and on in the handler selects bfNormal; the release then makes it bfHot, as
    // the pointer is inside. The reverse order would end on bfNormal. A button left off keeps
    // bfOff through the release.
    for (const Case c : {Case{"switched off", false, bfOff}, Case{"switched off and on", true, bfHot}}) {
        SCOPED_TRACE(c.name);
        FButton->SetEnabled(true);
        FButton->SetOnButtonClick([&](TCustomImgButton* sender) {
            sender->SetEnabled(false);
            if (c.switchOnAgain)
                sender->SetEnabled(true);
        });
        Enter();
        QTest::mouseClick(FButton, Qt::LeftButton, {}, kInside);
        EXPECT_EQ(FButton->GlyphNum(), c.frameAfter);
    }
}

} // namespace

namespace {

// Tab lands on a placed button and marks it over its picture; Space and Enter click it only while it
// is on; a mouse click leaves the focus where it was.
TEST_F(ImgButtonTest, KeyboardReachesAndClicksTheButton)
{
    Place();
    auto* before = new QLineEdit(&FWindow);
    before->move(0, 120);
    before->show();
    before->setFocus();
    const QImage unmarked = FWindow.grab(FButton->geometry()).toImage();
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(FButton->hasFocus());
    EXPECT_NE(FWindow.grab(FButton->geometry()).toImage(), unmarked) << "no focus mark";

    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(FButton, key);
    EXPECT_EQ(FClickFrames.size(), 3u);
    FButton->SetEnabled(false);
    QTest::keyClick(FButton, Qt::Key_Space);
    EXPECT_EQ(FClickFrames.size(), 3u);

    FButton->SetEnabled(true);
    // Focus goes back to the edit, so the click would be seen to take it; three key clicks and
    // this one make four.
    before->setFocus();
    QTest::mouseClick(FButton, Qt::LeftButton, {}, kInside);
    EXPECT_EQ(FClickFrames.size(), 4u);
    EXPECT_TRUE(before->hasFocus());
}

TEST_F(ImgButtonTest, ScreenReadersSeeANamedPressableButton)
{
    Place();
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(FButton);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Button);
    EXPECT_EQ(face->text(QAccessible::Name), "Connect");
    FButton->setToolTip("Disconnect");
    EXPECT_EQ(face->text(QAccessible::Name), "Disconnect");
    ASSERT_NE(face->actionInterface(), nullptr);
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(FClickFrames.size(), 1u);
    FButton->SetEnabled(false);
    // The off state reaches screen readers here although isEnabled stays true.
    EXPECT_TRUE(face->state().disabled);
}

} // namespace
