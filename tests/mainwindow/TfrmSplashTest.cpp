/*
 * Checks the start-up splash: its progress lamps, the point list of its outline, the window shape
 * made from that outline, and the pictures built into the program. The shape test compares the
 * mask with the picture pixel by pixel, so a change to one without the other is noticed.
 */
#include "TfrmSplash.h"

#include "Artwork.h"
#include "Printers.h"
#include "SplashOutline.h"

#include <QBitmap>
#include <QRegion>

#include <gtest/gtest.h>

#include <vector>

namespace {
// Lists the lit tags in rising order, so one comparison covers both the lamps that must be lit and
// those that must not.
std::vector<int> LitLamps(const TfrmSplash& splash)
{
    std::vector<int> lit;
    for (int tag = 0; tag < TfrmSplash::kLampCount; ++tag)
        if (splash.IsLampLit(tag))
            lit.push_back(tag);
    return lit;
}
} // namespace

TEST(TfrmSplash, LampsFollowProgressAndNeverGoDark)
{
    struct Step
    {
        int Percent;
        std::vector<int> Lit;
    };
    // The steps run on one splash, so their order matters. 37 percent lights lamps 0 to 3, since
    // 37 / 10 is 3, and going back to 20 leaves them lit.
    const Step steps[] = {
        {0, {0}},
        {37, {0, 1, 2, 3}},
        {20, {0, 1, 2, 3}},
        {99, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    TfrmSplash splash;
    EXPECT_TRUE(LitLamps(splash).empty());
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Percent);
        splash.ShowProgress(step.Percent);
        EXPECT_EQ(LitLamps(splash), step.Lit);
    }
}

TEST(TfrmSplash, OutlineKeepsItsListedEndsAndBounds)
{
    // Must hold before the loops index the list from both ends; the last three points are at 229,
    // 230 and 231.
    ASSERT_EQ(kSplashOutline.size(), 232u);
    const std::vector<std::pair<int, int>> first = {{16, 65}, {21, 61}, {24, 59},
                                                    {30, 57}, {37, 57}, {42, 60}};
    const std::vector<std::pair<int, int>> last = {{24, 92}, {19, 86}, {15, 77}};
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(std::make_pair(int(kSplashOutline[i].X), int(kSplashOutline[i].Y)), first[i]) << i;
    for (std::size_t i = 0; i < last.size(); ++i) {
        const TOutlinePoint& point = kSplashOutline[kSplashOutline.size() - last.size() + i];
        EXPECT_EQ(std::make_pair(int(point.X), int(point.Y)), last[i]) << i;
    }
    for (const TOutlinePoint& point : kSplashOutline) {
        EXPECT_TRUE(point.X >= 2 && point.X <= 260 && point.Y >= 2 && point.Y <= 264)
            << point.X << ',' << point.Y;
    }
}

// The shape follows the picture: painted inside the outline, black beyond its anti-aliased edge.
TEST(TfrmSplash, ShapeFollowsThePicture)
{
    TfrmSplash splash;
    splash.SetRegion();
    const QRegion shape = splash.mask();
    const QImage picture = Artwork::SplashPicture();
    ASSERT_EQ(picture.size(), QSize(263, 268));
    // The window is one pixel larger than the picture in each direction.
    EXPECT_EQ(splash.size(), QSize(264, 269));
    int outsidePainted = 0;
    int insideBlack = 0;
    // Every third pixel both ways is enough: 88 columns by 90 rows. Points outside the shape but
    // within two pixels of it are left out, because smoothed edge pixels there are not pure black.
    for (int y = 0; y < picture.height(); y += 3) {
        for (int x = 0; x < picture.width(); x += 3) {
            const bool black = picture.pixelColor(x, y) == QColor(Qt::black);
            if (shape.contains(QPoint(x, y)))
                insideBlack += black;
            else if (!shape.intersects(QRect(x - 2, y - 2, 5, 5)))
                outsidePainted += !black;
        }
    }
    EXPECT_EQ(outsidePainted, 0);
    EXPECT_EQ(insideBlack, 0);
    EXPECT_TRUE(shape.contains(QPoint(142, 136)));
    EXPECT_TRUE(shape.contains(QPoint(25, 75))); // the knob
    EXPECT_FALSE(shape.contains(QPoint(5, 5)));
}

// The carried pictures are whole, and the splash shows our own hourglass.
TEST(TfrmSplash, CarriesItsPictures)
{
    EXPECT_EQ(Artwork::LampPicture().size(), QSize(Artwork::kLampSize, Artwork::kLampSize));
    for (int i = 0; i < Artwork::kTrayFrameCount; ++i) {
        EXPECT_EQ(Artwork::TrayFrame(i).size(), QSize(16, 16)) << i;
        // Large panels and status-notifier hosts get a picture painted at their size, not 16 scaled up.
        const QImage large = Artwork::TrayIcon(i).pixmap(QSize(64, 64)).toImage();
        EXPECT_EQ(large.size(), QSize(64, 64)) << i;
        // Images in different formats never compare as equal, so both are brought to one format;
        // otherwise this would pass even for a picture merely scaled up.
        EXPECT_NE(large.convertToFormat(QImage::Format_ARGB32),
                  Artwork::TrayFrame(i).scaled(64, 64).convertToFormat(QImage::Format_ARGB32))
            << i;
    }
    // Without the installed theme icon the program's icon is the connected frame.
    const QIcon icon = Artwork::ProgramIcon();
    // An icon has a name only when it comes from a theme, so both outcomes are accepted.
    EXPECT_TRUE(icon.name().isEmpty() || icon.name() == QLatin1String(Artwork::kIconName));
    EXPECT_EQ(icon.pixmap(QSize(64, 64)).size(), QSize(64, 64));
    const TfrmSplash splash;
    // A bitmap cursor is one with its own picture, as opposed to a standard system shape.
    EXPECT_EQ(splash.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(splash.cursor().pixmap().size(), QSize(Artwork::kCursorSize, Artwork::kCursorSize));
}
