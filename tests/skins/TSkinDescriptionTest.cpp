/*
 * Builds small skin packages, changes single entries and reads them back from disk into a
 * TSkinDescription. The tests then look at what reading collected: errors, which keep the skin
 * from applying, and notes, which are kept apart from them. A package without errors goes on to
 * the renderer, whose picture is checked pixel by pixel for outline, buttons and transparency.
 */
#include "TSkinDescription.h"

#include "Printers.h"
#include "SkinPackages.h"
#include "TSkinArchive.h"
#include "TSkinRenderer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TSkinDescription Read(const TTestPackage& package)
{
    // The folder is deleted on return, so the description must hold its data in memory by then.
    QTemporaryDir dir;
    return TSkinDescription::Read(TSkinArchive::Open(package.Write(dir.path(), "p.qsk")));
}

TEST(SkinDescriptionTest, EveryProblemIsReportedWithSectionKeyAndValue)
{
    TTestPackage package;
    package.Files.remove("think.bmp");
    package.Set("main|FormRect", "422");
    package.Set("main|Wall", "../wall.bmp");
    package.Set("main|MainRegion", "rect(0,0,10!or rect(1,2,3,4)");
    package.Set("buttons|QuitCoord", "1;2");
    package.Set("cursors|Busy", "nothing.ani");
    package.Set("Fonts|a", "absent.ttf");
    const TSkinDescription skin = Read(package);
    EXPECT_FALSE(skin.Applies());
    const QStringList expected = {
        "[main] FormRect = \"422\"", "[buttons] QuitCoord = \"1;2\"", "[buttons] Think = \"think.bmp\"",
        "[main] MainRegion",         "[main] Wall = \"../wall.bmp\"",
    };
    ASSERT_EQ(skin.Errors.size(), expected.size()) << qPrintable(skin.Errors.join('\n'));
    // Compared by index, so the order in which problems are found is fixed too.
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(skin.Errors[i].startsWith(expected[i])) << qPrintable(skin.Errors[i]);
    // The absent cursor and font files are not among the errors above; they count as notes.
    EXPECT_EQ(skin.Notes.size(), 2);
}

TEST(SkinDescriptionTest, RenderIsShapedAndButtonsAreKeyed)
{
    TTestPackage package;
    package.Set("main|MainRegion", "rect(0,0,150,100)");
    package.Set("buttons|RequestCoord", "20,20");
    const TSkinDescription skin = Read(package);
    ASSERT_TRUE(skin.Applies()) << qPrintable(skin.Errors.join('\n'));
    const QImage image = TSkinRenderer::Render(skin);
    EXPECT_EQ(image.size(), QSize(200, 100));
    EXPECT_EQ(qAlpha(image.pixel(160, 10)), 0);        // outside the outline
    EXPECT_EQ(image.pixel(20, 20), qRgb(0, 100, 200)); // the Request button's normal frame
    EXPECT_EQ(qAlpha(TSkinRenderer::NormalFrame(skin.Buttons[0].Strip).pixel(0, 7)), 0); // the key colour
}

} // namespace
