// The outline cuts the real window: pixels outside it show what lies beneath, whether the X server
// cuts the window or a compositor shows the whole of it (then it must be transparent there).
#include "Printers.h"
#include "ScreenShots.h"
#include "SkinPackages.h"
#include "TTestSkinWindow.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

constexpr QRgb kWindowColour = 0xFF00C800;
constexpr QSize kForm(200, 100);
constexpr QPoint kPlace(200, 200);
constexpr int kSettleTimeoutMs = 5000;

// A compositor may place the window where it likes: it is found by its colour, whose leftmost
// column and topmost row meet at the window's origin for the outlines below.
std::optional<QPoint> FindWindow(const QImage& screen)
{
    std::optional<QPoint> origin;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            if ((screen.pixel(x, y) | 0xFF000000) == kWindowColour)
                origin = origin ? QPoint(std::min(origin->x(), x), std::min(origin->y(), y)) : QPoint(x, y);
    return origin;
}

struct TShown
{
    QImage Screen;
    QPoint Origin;
    QRgb Pixel(QPoint p) const { return Screen.pixel(Origin + p) | 0xFF000000; }
};

// The window is shown with its outline, and the screen read once it shows the window in place.
std::optional<TShown> ShowShaped(TTestSkinWindow& window, QPoint ring)
{
    window.move(kPlace);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return std::nullopt;
    std::optional<TShown> shown;
    (void)QTest::qWaitFor(
        [&] {
            const QImage screen = ReadScreen();
            const std::optional<QPoint> origin = FindWindow(screen);
            if (origin && (screen.pixel(*origin + ring) | 0xFF000000) == kWindowColour)
                shown = TShown{screen, *origin};
            return shown.has_value();
        },
        kSettleTimeoutMs);
    return shown;
}

TTestPackage ShapedPackage(const QString& outline)
{
    TTestPackage package;
    package.Set("main|MainRegion", outline);
    QImage main(kForm, QImage::Format_RGB32);
    main.fill(kWindowColour);
    package.Files["main.bmp"] = TTestPackage::Bmp(main);
    return package;
}

TEST(SkinShapeX11Test, OutlineCutsTheWindow)
{
    QTemporaryDir dir;
    ShapedPackage("rect(0,0,120,80)!xor elliptic(30,20,90,60)").Write(dir.filePath("Skins"), "shape.qsk");
    TTestSkinWindow window(dir.path());
    window.LoadSkin("shape.qsk");
    const QPoint ring(115, 75); // clear of the buttons
    const std::optional<TShown> shown = ShowShaped(window, ring);
    ASSERT_TRUE(shown) << "the window never showed";
    // Well clear of the window and its shadow, on whichever side the screen goes on.
    constexpr int kClear = 100;
    const QRgb backdrop =
        shown->Pixel(QPoint(shown->Origin.x() >= kClear ? -kClear : kForm.width() + kClear,
                            shown->Origin.y() >= kClear ? -kClear : kForm.height() + kClear));
    EXPECT_EQ(shown->Pixel(QPoint(119, 79)), kWindowColour) << std::hex << shown->Pixel(QPoint(119, 79));
    // The hole, and inside the window's rectangle but outside its outline: the right edge is not
    // part of a rectangle, and the message line reaches out of the outline.
    for (const QPoint outside :
         {QPoint(60, 40), QPoint(150, 50), QPoint(120, 79), QPoint(199, 99), QPoint(100, 90)})
        EXPECT_PRED2(ShowsBackdrop, shown->Pixel(outside), backdrop)
            << outside.x() << "," << outside.y() << " " << std::hex << shown->Pixel(outside) << " over "
            << backdrop;
}

} // namespace
