// The outline shapes the real window: pixels outside it show what lies beneath.
#include "Printers.h"
#include "SkinPackages.h"
#include "TTestSkinWindow.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr QRgb kWindowColour = 0xFF00C800;
constexpr QPoint kPlace(200, 200);
constexpr int kSettleTimeoutMs = 3000;

TEST(SkinShapeX11Test, OutlineCutsTheWindow)
{
    QTemporaryDir dir;
    TTestPackage package;
    package.Set("main|MainRegion", "rect(0,0,120,80)!xor elliptic(30,20,90,60)");
    package.Write(dir.filePath("Skins"), "shape.qsk");
    TTestSkinWindow window(dir.path());
    QPalette palette;
    palette.setColor(QPalette::Window, QColor::fromRgb(kWindowColour));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.LoadSkin("shape.qsk");
    window.move(kPlace);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QScreen* screen = QGuiApplication::primaryScreen();
    auto pixel = [&](QPoint p) {
        const QPoint at = window.mapToGlobal(p);
        return screen->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixel(0, 0) | 0xFF000000;
    };
    const QPoint ring(115, 75); // clear of the buttons
    ASSERT_TRUE(QTest::qWaitFor([&] { return pixel(ring) == kWindowColour; }, kSettleTimeoutMs));
    EXPECT_EQ(pixel(QPoint(119, 79)), kWindowColour) << std::hex << pixel(QPoint(119, 79));
    EXPECT_NE(pixel(QPoint(60, 40)), kWindowColour);  // the elliptic hole
    EXPECT_NE(pixel(QPoint(150, 50)), kWindowColour); // inside the window's rectangle, outside its outline
    EXPECT_NE(pixel(QPoint(120, 79)), kWindowColour); // the right edge is not part of a rectangle
}

} // namespace
