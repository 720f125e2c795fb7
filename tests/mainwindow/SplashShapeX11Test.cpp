// The splash's outline cuts it on the screen as well, with or without a compositor.
#include "Artwork.h"
#include "Printers.h"
#include "ScreenShots.h"
#include "TfrmSplash.h"

#include <QRegion>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

constexpr int kSettleTimeoutMs = 5000;
// Outside points are taken on a grid, and a pixel clear of the outline's edge.
constexpr int kGrid = 6;
constexpr int kPatch = 9;

// Where on the screen the splash shows. A manager may frame it and put it elsewhere than it asked
// (weston's XWayland manager does), so it is found by a patch of its picture from the middle.
std::optional<QPoint> FindSplash(const QImage& screen, const QImage& picture, QPoint middle)
{
    const auto same = [](QRgb a, QRgb b) { return (a | 0xFF000000) == (b | 0xFF000000); };
    for (int y = middle.y(); y + kPatch < screen.height(); ++y)
        for (int x = middle.x(); x + kPatch < screen.width(); ++x) {
            bool found = true;
            for (int dy = 0; dy < kPatch && found; ++dy)
                for (int dx = 0; dx < kPatch && found; ++dx)
                    found =
                        same(screen.pixel(x + dx, y + dy), picture.pixel(middle.x() + dx, middle.y() + dy));
            if (found)
                return QPoint(x, y) - middle;
        }
    return std::nullopt;
}

// The points of the splash's rectangle outside its outline that do not show the desktop.
QStringList Covered(const QImage& screen, QPoint origin, QSize size, int& outside)
{
    const QRgb backdrop = screen.pixel(origin - QPoint(100, 100));
    const QRegion outline(Artwork::SplashPolygon(), Qt::WindingFill);
    outside = 0;
    QStringList covered;
    for (int y = 0; y < size.height(); y += kGrid)
        for (int x = 0; x < size.width(); x += kGrid) {
            if (outline.intersects(QRect(x - 1, y - 1, 3, 3)))
                continue;
            ++outside;
            const QRgb pixel = screen.pixel(origin + QPoint(x, y));
            if (!ShowsBackdrop(pixel, backdrop))
                covered.append(QStringLiteral("%1,%2=%3").arg(x).arg(y).arg(pixel, 0, 16));
        }
    return covered;
}

TEST(SplashShapeX11Test, DesktopShowsOutsideTheOutline)
{
    TfrmSplash splash;
    splash.SetRegion();
    splash.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
    const QImage picture = Artwork::SplashPicture();
    const QPoint middle(splash.width() / 2, splash.height() / 2);
    std::optional<QPoint> found;
    int outside = 0;
    QStringList covered;
    // A manager may draw its frame around the splash a moment after the splash itself.
    const bool settled = QTest::qWaitFor(
        [&] {
            const QImage screen = ReadScreen();
            found = FindSplash(screen, picture, middle);
            if (found)
                covered = Covered(screen, *found, splash.size(), outside);
            return found && covered.isEmpty();
        },
        kSettleTimeoutMs);
    ASSERT_TRUE(found) << "the splash never showed";
    EXPECT_GT(outside, 10);
    EXPECT_TRUE(settled) << covered.size() << " of " << outside
                         << " points outside the outline show the splash, first "
                         << covered.mid(0, 5).join(u' ').toStdString();
}

} // namespace
