/*
 * Loads skin packages into a real test window and checks what the window, its buttons, hint,
 * cursors, fonts and pictures look like afterwards. The usual path is to edit a TTestPackage,
 * write it to the Skins folder, call LoadSkin by file name and read the window's public state.
 * Loading works in steps directly on the window, so a failing package leaves traces, and several
 * tests load skins in a deliberate order to see what carries over. Others follow the side paths:
 * prefetching on a worker, listing packages by name, and choosing between a user folder and a
 * shipped one.
 */
#include "TSkinTarget.h"

#include "CursorFiles.h"
#include "Printers.h"
#include "SkinPackages.h"
#include "TSkinArchive.h"
#include "TSkinDescription.h"
#include "TSkinError.h"
#include "TSkinInfo.h"
#include "TTestSkinWindow.h"
#include "TfrmSplashLoadSkin.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QPalette>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Upper limit for a frame change to show up; the wait ends as soon as the change is seen, so a
// large value costs time only on failure.
constexpr int kAnimationTimeoutMs = 3000;
// The tests need one file that really loads as a font. Those that use it assert that it can be
// opened or copied, so a machine without it fails there and not at a later check.
const QString kSystemFont = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");

class SkinTargetTest : public ::testing::Test
{
protected:
    QString Skins() const { return FDir.filePath("Skins"); }
    // Joins the path without creating the folder, so a test that puts its own files there calls
    // mkpath first.
    QString Fonts() const { return FDir.filePath("FONTS"); }
    // The default name makes repeated calls replace the same package, which the table-driven tests
    // rely on.
    void Write(const TTestPackage& package, const QString& name = "test.qsk")
    {
        package.Write(Skins(), name);
    }

    // Must stay declared before FWindow: the window is built from this path, and members are
    // destroyed in reverse order, so the window is gone before the folder is deleted.
    QTemporaryDir FDir;
    TTestSkinWindow FWindow{FDir.path()};
};

TEST_F(SkinTargetTest, MinimalPackageAppliesWithDefaults)
{
    Write(TTestPackage());
    FWindow.LoadSkin("test.qsk");
    for (int i = 0; i < kSkinButtonCount; ++i) {
        SCOPED_TRACE(kSkinButtons[i].Name);
        const TImgButton* button = FWindow.SkinButtons[i];
        // Default places step by 10 and 2, so button 10 sits at (100, 20); later tests use that
        // position to see whether a button was put back.
        EXPECT_EQ(button->pos(), QPoint(10 * i, 2 * i));
        EXPECT_EQ(button->size(), QSize(10, 8));
        EXPECT_EQ(button->GlyphNum(), bfNormal);
        EXPECT_TRUE(button->ButtonEnabled());
        EXPECT_EQ(button->parentWidget(), &FWindow);
    }
    EXPECT_EQ(FWindow.size(), QSize(200, 100)); // FormRect gives the height first
    EXPECT_EQ(FWindow.pnlCenter->geometry(), QRect(5, 20, 150, 60));
    // The four numbers are kept beside the panel's geometry and must describe the same rectangle.
    EXPECT_EQ(QRect(FWindow.MessageWindowLeft, FWindow.MessageWindowTop, FWindow.MessageWindowWidth,
                    FWindow.MessageWindowHeight),
              QRect(5, 20, 150, 60));
    EXPECT_EQ(FWindow.eMessage->geometry(), QRect(5, 85, 150, 12));
    EXPECT_EQ(FWindow.eMessage->font().pointSize(), 9);
    // The wall panel shares left, top and width with the message window but starts with no height.
    EXPECT_EQ(FWindow.pnlWall->geometry(), QRect(5, 20, 150, 0));
    EXPECT_EQ(FWindow.Hint.HintColor(), QColor(Qt::white));
    EXPECT_EQ(FWindow.Hint.FrameColor(), QColor(Qt::yellow));
    EXPECT_EQ(FWindow.Hint.HintFont().family(), "Arial");
    EXPECT_EQ(FWindow.Hint.HintFont().pixelSize(), 10);
    EXPECT_EQ(FWindow.SplitterWidth, 8);
    EXPECT_EQ(FWindow.MainPicture.size(), QSize(200, 100));
    // As wide as the splitter and as high as the message window, whatever size the bitmap has in
    // the package.
    EXPECT_EQ(FWindow.SplitterPicture.size(), QSize(8, 60));
    EXPECT_EQ(FWindow.WallPicture.size(), QSize(150, 60));
    // In Qt an empty mask means that the window is not shaped at all.
    EXPECT_TRUE(FWindow.mask().isEmpty());
    EXPECT_TRUE(FWindow.LoadedFonts.IsEmpty());
    EXPECT_EQ(FWindow.Cursors.Current(crHandPoint).shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(FWindow.Messages.isEmpty());
}

TEST_F(SkinTargetTest, OptionsAndSplitterWidthFromThePackage)
{
    TTestPackage package;
    package.Set("options|Color", "0x0000FF");
    package.Set("options|SelectedColor", "$00FF00");
    package.Set("options|BackgroundColor", "garbage");
    package.Set("options|FontName", "DejaVu Sans");
    package.Set("options|FontHeight", "14");
    package.Set("main|SplitterWidth", "abc");
    Write(package);
    // The file was written as test.qsk; package names are found regardless of case.
    FWindow.LoadSkin("TEST.QSK");
    EXPECT_EQ(FWindow.SkinColor, 0x0000FF);
    // Red is in the lowest byte of a skin colour, the reverse of the usual RGB order: 0x0000FF is
    // pure red, not blue.
    EXPECT_EQ(FWindow.Hint.HintColor(), QColor(255, 0, 0));
    EXPECT_EQ(FWindow.Hint.FrameColor(), QColor(0, 255, 0));
    EXPECT_EQ(FWindow.SkinBackgroundColor, 0);
    EXPECT_EQ(FWindow.Hint.HintFont().family(), "DejaVu Sans");
    EXPECT_EQ(FWindow.SkinFontHeight, 14);
    // "abc" is not a number, so the width falls back to 8 and the skin still applies.
    EXPECT_EQ(FWindow.SplitterWidth, 8);
}

// A colour integer with the top bit set names a colour of the desktop, as everywhere else in the
// program: the hint is not painted in the value's low bytes.
TEST_F(SkinTargetTest, SkinColoursMayNameSystemColours)
{
    // Hexadecimal and signed decimal reach the same kind of value: -2147483635 is -2147483648 +
    // 13, which has the bits of $8000000D.
    TTestPackage package;
    package.Set("options|Color", "$80000018");           // tooltip base
    package.Set("options|SelectedColor", "-2147483635"); // highlight
    Write(package);
    FWindow.LoadSkin("test.qsk");
    const QPalette palette = QGuiApplication::palette();
    EXPECT_EQ(FWindow.Hint.HintColor(), palette.color(QPalette::Active, QPalette::ToolTipBase));
    EXPECT_EQ(FWindow.Hint.FrameColor(), palette.color(QPalette::Active, QPalette::Highlight));
}

TEST_F(SkinTargetTest, ButtonsCallTheirRowsHandler)
{
    Write(TTestPackage());
    FWindow.LoadSkin("test.qsk");
    QStringList expected;
    for (int i = 0; i < kSkinButtonCount; ++i) {
        // Clicks records handler names in call order, so comparing the whole list at the end
        // catches a swapped, repeated or missing handler.
        FWindow.SkinButtons[i]->HandleClick();
        expected.append(kSkinButtons[i].Name);
    }
    EXPECT_EQ(FWindow.Clicks, expected);
}

TEST_F(SkinTargetTest, OutlineShapesTheWindow)
{
    // The cases run in this order on one window, and the second depends on the first: it expects
    // the 50 by 40 outline that is already set. The last one cannot expect an empty mask, since
    // that would mean no shaping, so "nothing shows" is a single pixel at (-1, -1), outside the
    // window.
    struct TCase
    {
        const char* Expression;
        QRegion Mask;
    } cases[] = {
        {"rect(0,0,50,40)", QRegion(0, 0, 50, 40)},
        {"", QRegion(0, 0, 50, 40)},                                    // empty: the outline stays
        {"Rect(0,0,10,10)", QRegion()},                                 // no region: the full rectangle
        {"rect(0,0,10,10)!xor rect(0,0,10,10)", QRegion(-1, -1, 1, 1)}, // empty: nothing shows
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Expression);
        TTestPackage package;
        package.Set("main|MainRegion", c.Expression);
        Write(package);
        FWindow.LoadSkin("test.qsk");
        EXPECT_EQ(FWindow.mask(), c.Mask);
    }
    // The handles stay with the window after loading until UnLoadRegions empties the list.
    EXPECT_EQ(FWindow.RegionHandles.size(), 2);
    FWindow.UnLoadRegions();
    EXPECT_TRUE(FWindow.RegionHandles.isEmpty());
}

TEST_F(SkinTargetTest, FailureLeavesEarlierStepsDoneAndTheNextSkinRepairsThem)
{
    TTestPackage good;
    Write(good, "default.qsk");
    TTestPackage bad;
    // The one defect of this package. The steps before the wall picture is needed still take
    // effect, which the checks after the throw rely on.
    bad.Files.remove("wall.bmp");
    // Height first, so the window becomes 170 by 98. That still holds the default message window,
    // which ends at (155, 80), and the input line, which ends at (155, 97), so the size is not
    // what makes the load fail.
    bad.Set("main|FormRect", "98,170");
    bad.Set("main|MainRegion", "rect(0,0,30,30)");
    bad.Set("buttons|QuitCoord", "37,26");
    bad.Set("options|Color", "0xFF0000");
    Write(bad, "bad.qsk");
    EXPECT_THROW(FWindow.LoadSkin("bad.qsk"), TSkinError);
    EXPECT_EQ(FWindow.SkinButtons[10]->pos(), QPoint(37, 26));
    EXPECT_EQ(FWindow.size(), QSize(170, 98));
    EXPECT_EQ(FWindow.mask(), QRegion(0, 0, 30, 30));
    // 0xFF0000 has its set byte in the blue position, hence (0, 0, 255).
    EXPECT_EQ(FWindow.Hint.HintColor(), QColor(0, 0, 255));
    // Pictures are not taken over from a skin that failed, unlike places, size, outline and hint
    // colours.
    EXPECT_TRUE(FWindow.MainPicture.isNull());

    // The next good skin sets places, size, colours and pictures again without any reset in
    // between. The outline is the exception, because a package without one keeps the mask it
    // finds.
    FWindow.LoadSkin("default.qsk");
    EXPECT_EQ(FWindow.SkinButtons[10]->pos(), QPoint(100, 20));
    EXPECT_EQ(FWindow.size(), QSize(200, 100));
    EXPECT_EQ(FWindow.mask(), QRegion(0, 0, 30, 30)); // the default package sets no outline
    EXPECT_EQ(FWindow.Hint.HintColor(), QColor(Qt::white));
    EXPECT_FALSE(FWindow.MainPicture.isNull());
}

TEST_F(SkinTargetTest, BrokenPackagesFail)
{
    // Both helpers start from a complete package and change one key, so a failure can be put down
    // to that key.
    auto without = [](const char* key) {
        TTestPackage p;
        p.Remove(key);
        return p;
    };
    auto with = [](const char* key, const char* value) {
        TTestPackage p;
        p.Set(key, value);
        return p;
    };
    TTestPackage noIni;
    const struct
    {
        const char* Name;
        TTestPackage Package;
    } cases[] = {
        {"message without its size", with("main|Message", "1,384,432,33")},
        {"form of one value", with("main|FormRect", "422")},
        {"button without place", without("buttons|ThinkCoord")},
        {"button without picture", without("buttons|Think")},
        {"button picture missing", with("buttons|Think", "absent.bmp")},
        {"button picture with a folder", with("buttons|Think", "../think.bmp")},
        {"button picture not a bitmap", with("buttons|Think", "main.bmp.gif")},
        {"main picture of unknown type", with("main|Main", "main.png")},
        {"splitter missing", without("main|Splitter")},
        {"bad outline", with("main|MainRegion", "rect(0,0,10")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Write(c.Package);
        EXPECT_THROW(FWindow.LoadSkin("test.qsk"), TSkinError);
    }
    // A missing file and a file that is no archive end in the same exception type as a bad
    // setting, so callers need one handler.
    EXPECT_THROW(FWindow.LoadSkin("absent.qsk"), TSkinError);
    QFile notZip(QDir(Skins()).filePath("text.qsk"));
    ASSERT_TRUE(notZip.open(QIODevice::WriteOnly));
    // The text looks like a skin's own ini section, which does not help: the file has to be an
    // archive.
    notZip.write("[Skin]\r\nName=Fake\r\n");
    notZip.close();
    EXPECT_THROW(FWindow.LoadSkin("text.qsk"), TSkinError);
}

// The client applies a skin exactly when the authors' checker says it applies; every size is 1 to 4096
// and every place lies inside the window (the test package's window is 200 wide and 100 high).
TEST_F(SkinTargetTest, GeometryOutsideItsRangeFailsTheSkinInClientAndChecker)
{
    using TValues = QList<QPair<QString, QString>>;
    // The smallest window that applies is 1 by 1. Everything placed in it has to move along,
    // because the default places, such as (10, 2) for button 1, would lie outside.
    TValues tiny{{"main|FormRect", "1,1"}, {"main|MessageWindow", "0,0,1,1"}, {"main|Message", "0,0,1,1,1"}};
    for (const TSkinButtonRow& row : kSkinButtons)
        tiny.append({QStringLiteral("buttons|%1Coord").arg(row.Name), "0,0"});
    // Most limits appear as a pair, the last value that fits and the first that does not. A
    // message window of 199,99,1,1 ends exactly at 200,100 and applies; one 201 wide ends a pixel
    // too far and fails.
    const struct
    {
        // The rows with 2147483647 also guard the arithmetic: left 2147483647 plus width 1 does
        // not fit a 32-bit int, and a wrapped negative sum would look as if it lay inside the
        // window.
        TValues Values;
        // Unreadable and out of range are different things: a SplitterWidth of "abc" falls back to
        // the default and applies, while "0" is read as a number and fails. For a button only the
        // corner has to be inside, so 199,99 applies although the picture reaches past the edge.
        bool Applies;
    } cases[] = {
        {tiny, true},
        {{{"main|FormRect", "4096,4096"}}, true},
        {{{"main|FormRect", "0,200"}}, false},
        {{{"main|FormRect", "100,0"}}, false},
        {{{"main|FormRect", "4097,200"}}, false},
        {{{"main|FormRect", "100,4097"}}, false},
        {{{"main|FormRect", "100000,100000"}}, false},
        {{{"main|FormRect", "2147483647,2147483647"}}, false},
        {{{"main|FormRect", "-2147483648,200"}}, false},
        {{{"main|MessageWindow", "0,0,200,100"}}, true},
        {{{"main|MessageWindow", "199,99,1,1"}}, true},
        {{{"main|MessageWindow", "0,0,201,100"}}, false},
        {{{"main|MessageWindow", "0,0,200,101"}}, false},
        {{{"main|MessageWindow", "-1,20,150,60"}}, false},
        {{{"main|MessageWindow", "5,20,0,60"}}, false},
        {{{"main|MessageWindow", "5,20,150,-60"}}, false},
        {{{"main|MessageWindow", "2147483647,20,1,1"}}, false},
        {{{"main|MessageWindow", "-2147483648,-2147483648,2147483647,2147483647"}}, false},
        {{{"main|Message", "0,0,200,100,4096"}}, true},
        {{{"main|Message", "5,85,150,16,9"}}, false},
        {{{"main|Message", "5,85,150,12,0"}}, false},
        {{{"main|Message", "5,85,150,12,4097"}}, false},
        {{{"main|Message", "5,85,150,12,-2147483648"}}, false},
        {{{"buttons|QuitCoord", "199,99"}}, true},
        {{{"buttons|QuitCoord", "200,0"}}, false},
        {{{"buttons|QuitCoord", "0,100"}}, false},
        {{{"buttons|QuitCoord", "-1,0"}}, false},
        {{{"buttons|QuitCoord", "0,-2147483648"}}, false},
        {{{"main|SplitterWidth", "1"}}, true},
        {{{"main|SplitterWidth", "4096"}}, true},
        {{{"main|SplitterWidth", "abc"}}, true},
        {{{"main|SplitterWidth", "0"}}, false},
        {{{"main|SplitterWidth", "4097"}}, false},
        {{{"main|SplitterWidth", "-8"}}, false},
        {{{"options|FontHeight", "1"}}, true},
        {{{"options|FontHeight", "4096"}}, true},
        {{{"options|FontHeight", "abc"}}, true},
        {{{"options|FontHeight", "0"}}, false},
        {{{"options|FontHeight", "4097"}}, false},
        {{{"main|MainRegion", "rect(-4096,-4096,8192,8192)"}}, true},
        {{{"main|MainRegion", "rect(-4097,0,10,10)"}}, false},
        {{{"main|MainRegion", "rect(0,0,8193,10)"}}, false},
        {{{"main|MainRegion", "round(0,0,10,10,8193,1)"}}, false},
        {{{"main|MainRegion", "polygon(0,0,10,10,0,2147483647)"}}, false},
    };
    // One window serves all rows, so the verdict must come from the package's own FormRect and not
    // from the current size: the first row leaves the window 1 by 1, and the next must still
    // apply.
    for (const auto& c : cases) {
        TTestPackage package;
        QString trace;
        for (const auto& [key, value] : c.Values) {
            package.Set(key, value);
            trace += QStringLiteral("%1=%2 ").arg(key, value);
        }
        SCOPED_TRACE(trace.toStdString());
        const QString path = package.Write(Skins(), "test.qsk");
        // The checker reads the very file that the window loads below, but without a window, so
        // the two verdicts are reached separately and then held against the same expectation.
        const TSkinDescription checked = TSkinDescription::Read(TSkinArchive::Open(path));
        EXPECT_EQ(checked.Applies(), c.Applies) << qPrintable(checked.Errors.join('\n'));
        if (c.Applies)
            EXPECT_NO_THROW(FWindow.LoadSkin("test.qsk"));
        else
            EXPECT_THROW(FWindow.LoadSkin("test.qsk"), TSkinError);
    }
}

TEST_F(SkinTargetTest, NothingIsWrittenIntoTheSkinsFolder)
{
    TTestPackage package;
    package.Files["other.qsk"] = "would overwrite a package";
    Write(package);
    // Taken after the package is written, so a difference can come only from loading. An unpacked
    // other.qsk would appear as an additional name.
    const QStringList before = QDir(Skins()).entryList(QDir::Files);
    FWindow.LoadSkin("test.qsk");
    EXPECT_EQ(QDir(Skins()).entryList(QDir::Files), before);
}

TEST_F(SkinTargetTest, FontsAreCopiedOnceAndNeverOverwritten)
{
    QFile font(kSystemFont);
    ASSERT_TRUE(font.open(QIODevice::ReadOnly));
    // The settings spell the font SKINFONT.TTF while the entry is Skinfont.ttf. The entry is found
    // all the same, and the copy on disk takes the spelling of the settings.
    TTestPackage package;
    package.Files["Skinfont.ttf"] = font.readAll();
    package.Files["kept.ttf"] = "the package's copy";
    package.Set("Fonts|a", "SKINFONT.TTF");
    package.Set("Fonts|c", "kept.ttf");
    package.Set("Fonts|d", "absent.ttf");
    Write(package);
    QDir().mkpath(Fonts());
    // Differs from the package's kept.ttf in case alone and still counts as the same file. The
    // package is then not consulted for it, so its text, which is no font, raises no message.
    QFile kept(QDir(Fonts()).filePath("KEPT.TTF"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("the user's own");
    kept.close();

    FWindow.LoadSkin("test.qsk");
    // kept.ttf is not in the list because the user's file holds plain text and cannot be loaded;
    // absent.ttf is passed over without a message.
    EXPECT_EQ(FWindow.LoadedFonts.Paths(), QStringList({QDir(Fonts()).filePath("SKINFONT.TTF")}));
    EXPECT_TRUE(FWindow.Messages.isEmpty());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "the user's own");

    // A second load finds the copy already in place and must not enter the font twice.
    FWindow.LoadSkin("test.qsk");
    EXPECT_EQ(FWindow.LoadedFonts.Paths().size(), 1);

    FWindow.UnLoadFonts();
    EXPECT_TRUE(FWindow.Messages.isEmpty());
    EXPECT_TRUE(FWindow.LoadedFonts.IsEmpty());
}

// Hundreds of files that are no fonts: none is written, the package says so once, and what the
// folder held stays as it was.
TEST_F(SkinTargetTest, BrokenFontsOfAPackageAreNeverWrittenAndReportedOnce)
{
    QFile font(kSystemFont);
    ASSERT_TRUE(font.open(QIODevice::ReadOnly));
    TTestPackage package;
    package.Files["good.ttf"] = font.readAll();
    package.Set("Fonts|good", "good.ttf");
    // The message must end with this number. user.ttf is garbage too, but it is not counted, since
    // the folder already has a file of that name.
    constexpr int kBroken = 300;
    for (int i = 0; i < kBroken; ++i) {
        // Length and content differ from file to file, so no two of the broken fonts are alike.
        const QString name = QStringLiteral("junk%1.ttf").arg(i);
        package.Files[name] = QByteArray(64 + i, char(i));
        package.Set("Fonts|f" + QString::number(i), name);
    }
    package.Files["user.ttf"] = "garbage that would replace the user's font";
    package.Set("Fonts|user", "user.ttf");
    Write(package);
    QDir().mkpath(Fonts());
    QFile user(QDir(Fonts()).filePath("user.ttf"));
    ASSERT_TRUE(user.open(QIODevice::WriteOnly));
    user.write("the user's own");
    user.close();
    // Shares its base name with junk7.ttf, so removing leftovers by base name would delete it.
    QFile notes(QDir(Fonts()).filePath("junk7.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();

    FWindow.LoadSkin("test.qsk");
    ASSERT_EQ(FWindow.Messages.size(), 1);
    EXPECT_TRUE(FWindow.Messages[0].startsWith("Ошибка загрузки шрифта junk0.ttf, junk1.ttf"));
    EXPECT_TRUE(FWindow.Messages[0].endsWith("(300)")) << qPrintable(FWindow.Messages[0]);
    // The names are cut short: 300 names of at least nine characters would take more than 2700, so
    // the message gives the first ones and the total.
    EXPECT_LT(FWindow.Messages[0].size(), 300);
    // good.ttf is the one newcomer; the other two files were there before the load.
    EXPECT_EQ(QDir(Fonts()).entryList(QDir::Files, QDir::Name),
              QStringList({"good.ttf", "junk7.txt", "user.ttf"}));
    ASSERT_TRUE(user.open(QIODevice::ReadOnly));
    EXPECT_EQ(user.readAll(), "the user's own");
    EXPECT_EQ(FWindow.LoadedFonts.Paths(), QStringList({QDir(Fonts()).filePath("good.ttf")}));
}

TEST_F(SkinTargetTest, LoadFontsSkipsWhatDoesNotLoadWithALineEach)
{
    QDir().mkpath(Fonts());
    // The extension is in capitals on purpose: fonts in the folder are recognised regardless of
    // case.
    ASSERT_TRUE(QFile::copy(kSystemFont, QDir(Fonts()).filePath("Good.TTF")));
    for (const char* name : {"bad.ttf", "worse.TTF"}) {
        QFile bad(QDir(Fonts()).filePath(name));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("junk");
        bad.close();
    }
    QFile other(QDir(Fonts()).filePath("notes.txt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    // Failures in the folder itself go to the error stream, one line per file, and not to Messages
    // as those of a package do. The capture has to begin before LoadFonts and lasts until the text
    // is fetched.
    testing::internal::CaptureStderr();
    FWindow.LoadFonts();
    const QStringList lines = QString::fromStdString(testing::internal::GetCapturedStderr()).split('\n');
    EXPECT_EQ(FWindow.LoadedFonts.Paths(), QStringList({QDir(Fonts()).filePath("Good.TTF")}));
    EXPECT_TRUE(FWindow.Messages.isEmpty());
    EXPECT_TRUE(lines.contains("Ошибка загрузки шрифта bad.ttf"));
    EXPECT_TRUE(lines.contains("Ошибка загрузки шрифта worse.TTF"));
    // Files that fail to load are left where they are: the good font, the two bad ones and the
    // notes make four.
    EXPECT_EQ(QDir(Fonts()).entryList(QDir::Files).size(), 4);
    FWindow.UnLoadFonts();
    EXPECT_TRUE(FWindow.Messages.isEmpty());
}

QImage CursorPicture(QRgb colour)
{
    QImage picture(32, 32, QImage::Format_ARGB32);
    // For this format fill takes the raw pixel, alpha included, so callers pass 0xFF in the top
    // byte to get an opaque cursor.
    picture.fill(colour);
    return picture;
}

TEST_F(SkinTargetTest, CursorsReplaceTheirRolesOnly)
{
    TTestPackage package;
    package.Files["hand.cur"] = CurFile(CursorPicture(0xFF00FF00), {3, 4});
    package.Files["busy.ani"] = AniFile({CursorPicture(0xFFFF0000), CursorPicture(0xFF0000FF)}, {16, 16}, 3);
    package.Files["broken.cur"] = "junk";
    package.Set("cursors|Link", "HAND.CUR");
    package.Set("cursors|Busy", "busy.ani");
    package.Set("cursors|Text", "broken.cur");
    package.Set("cursors|Normal", "absent.cur");
    Write(package);
    QWidget userList;
    // Bound before the skin is loaded, so the load has to update widgets that already use the
    // role, not just later ones.
    FWindow.Cursors.Use(&userList, crHandPoint);
    FWindow.LoadSkin("test.qsk");
    EXPECT_EQ(FWindow.SkinButtons[0]->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(FWindow.SkinButtons[0]->cursor().hotSpot(), QPoint(3, 4));
    EXPECT_EQ(userList.cursor().shape(), Qt::BitmapCursor);
    // An absent or broken cursor file does not fail the skin; that role keeps its system cursor.
    EXPECT_EQ(FWindow.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(FWindow.Cursors.Current(crIBeam).shape(), Qt::IBeamCursor);
    ASSERT_TRUE(FWindow.Cursors.IsAnimated(crHourGlass));
    QWidget busy;
    FWindow.Cursors.Use(&busy, crHourGlass);
    // The two frames are solid red and solid blue, so any change of the picture means that the
    // animation moved on. The wait below also runs the event loop, without which no timer would
    // fire.
    const QImage first = busy.cursor().pixmap().toImage();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return busy.cursor().pixmap().toImage() != first; }, kAnimationTimeoutMs));

    // The same when the package was read, and its cursors decoded, on the worker.
    FWindow.PrefetchSkin("test.qsk");
    FWindow.LoadSkin("test.qsk");
    EXPECT_EQ(FWindow.SkinButtons[0]->cursor().hotSpot(), QPoint(3, 4));
    EXPECT_EQ(FWindow.Cursors.Current(crIBeam).shape(), Qt::IBeamCursor);
    EXPECT_TRUE(FWindow.Cursors.IsAnimated(crHourGlass));
}

TEST_F(SkinTargetTest, LanguageGivesTheHints)
{
    // A different text for every button, so a hint that lands on the wrong one is noticed.
    for (const TSkinButtonRow& row : kSkinButtons)
        FWindow.Language.insert(row.HintKey, QStringLiteral("hint of ") + row.Name);
    FWindow.SetLanguage();
    EXPECT_EQ(FWindow.SkinButtons[8]->toolTip(), "hint of DeleteChannel");
    // Looks the text up backwards to confirm that row 8 is tied to this key and not merely to some
    // key.
    EXPECT_EQ(FWindow.Language.key("hint of DeleteChannel"), "but_delchannel");
    Write(TTestPackage());
    FWindow.LoadSkin("test.qsk");
    EXPECT_EQ(FWindow.SkinButtons[0]->toolTip(), "hint of Request"); // a skin does not touch hints
}

TEST_F(SkinTargetTest, HintBalloonShowsTheButtonsHint)
{
    TTestPackage package;
    package.Set("options|Color", "0x0000FF");
    Write(package);
    FWindow.LoadSkin("test.qsk");
    FWindow.SkinButtons[3]->setToolTip("Подключиться");
    FWindow.show();
    // Sent by hand instead of waiting for the mouse to rest. sendEvent delivers at once and does
    // not take ownership, so the event can live on the stack and the result can be checked on the
    // next line.
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), FWindow.SkinButtons[3]->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(FWindow.SkinButtons[3], &help);
    ASSERT_NE(FWindow.Hint.Window(), nullptr);
    EXPECT_TRUE(FWindow.Hint.Window()->isVisible());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(FWindow.SkinButtons[3], &leave);
    // Leaving the button drops the balloon altogether, so the pointer is null again and not just a
    // hidden window.
    EXPECT_EQ(FWindow.Hint.Window(), nullptr);
}

TEST_F(SkinTargetTest, ProgressReachesAHundredAndLoadingIsNotReentrant)
{
    Write(TTestPackage());
    QSignalSpy spy(&FWindow.SkinProgress, &TSkinProgress::SkinTotalPercentDone);
    bool refused = false;
    QObject::connect(&FWindow.SkinProgress, &TSkinProgress::SkinTotalPercentDone, [&] {
        // Runs inside the outer LoadSkin, whenever it reports progress. The exception must be
        // caught here, because Qt does not support exceptions that leave a slot.
        try {
            FWindow.LoadSkin("test.qsk");
        } catch (const TSkinError&) {
            refused = true;
        }
    });
    FWindow.LoadSkin("test.qsk");
    ASSERT_FALSE(spy.isEmpty());
    EXPECT_EQ(spy.last().at(0).toInt(), 100);
    EXPECT_TRUE(refused);
}

TEST_F(SkinTargetTest, PrefetchedPackageAppliesWithTheSameProgressAndErrors)
{
    TTestPackage other;
    other.Set("main|FormRect", "98,170");
    Write(TTestPackage());
    Write(other, "other.qsk");
    QFile::copy(Skins() + "/test.qsk", Skins() + "/broken.qsk");
    // Forty bytes are too few for the archive's directory, which a zip file keeps at its end, so
    // the package cannot be opened.
    QFile::resize(Skins() + "/broken.qsk", 40);
    QSignalSpy spy(&FWindow.SkinProgress, &TSkinProgress::SkinTotalPercentDone);
    FWindow.LoadSkin("test.qsk");
    // A copy of the reports from an ordinary load, taken before the spy is cleared, to serve as
    // the reference for the prefetched one.
    const QList<QList<QVariant>> plain(spy.begin(), spy.end());
    const QImage picture = FWindow.MainPicture;
    spy.clear();

    FWindow.PrefetchSkin("other.qsk");
    FWindow.PrefetchSkin("TEST.QSK"); // found regardless of case, and the later prefetch counts
    FWindow.LoadSkin("test.qsk");
    // Reports that piled up on the worker arrive as their newest: a rising part of the plain ones.
    ASSERT_FALSE(spy.isEmpty());
    qsizetype at = 0;
    // The position only moves forward, so the reports must appear in the order of the plain ones,
    // with gaps allowed. Against plain reports of 10, 40 and 100, the row 40, 100 passes, while
    // 100, 40 runs off the end at 40 and fails.
    for (const QList<QVariant>& report : spy) {
        while (at < plain.size() && plain[at] != report)
            ++at;
        EXPECT_LT(at, plain.size()) << report.at(0).toInt();
    }
    EXPECT_EQ(spy.last(), plain.last());
    EXPECT_EQ(FWindow.MainPicture, picture);

    FWindow.PrefetchSkin("test.qsk");
    FWindow.LoadSkin("other.qsk"); // a package other than the prefetched one is read afresh
    EXPECT_EQ(FWindow.size(), QSize(170, 98));

    // Prefetching a truncated or missing package does not throw by itself; the error comes out of
    // the LoadSkin that asks for it.
    FWindow.PrefetchSkin("broken.qsk");
    EXPECT_THROW(FWindow.LoadSkin("broken.qsk"), TSkinError);
    FWindow.PrefetchSkin("missing.qsk");
    EXPECT_THROW(FWindow.LoadSkin("missing.qsk"), TSkinError);
}

TEST_F(SkinTargetTest, WaitWindowTakesItsTexts)
{
    FWindow.Language.insert("wndls_caption", "Подождите");
    FWindow.Language.insert("wndls_label", "Загрузка шкуры...");
    // The texts must be in Language before this line, since they are checked right after
    // construction.
    TfrmSplashLoadSkin wait(FWindow);
    EXPECT_EQ(wait.windowTitle(), "Подождите");
    EXPECT_EQ(wait.Label1->text(), "Загрузка шкуры...");
    EXPECT_EQ(wait.size(), QSize(269, 44));
    EXPECT_EQ(wait.Label1->geometry(), QRect(16, 16, 241, 13));
}

TEST_F(SkinTargetTest, ProductSkinsApplyAndAreListed)
{
    QDir().mkpath(Skins());
    for (const char* name : {"default.qsk", "nocturne.qsk"})
        ASSERT_TRUE(QFile::copy(QDir(QUILLO_SKINS_DIR).filePath(name), QDir(Skins()).filePath(name)));
    // The second skin is loaded over the first without a reset, and the checks are the same for
    // both.
    for (const char* name : {"default.qsk", "nocturne.qsk"}) {
        SCOPED_TRACE(name);
        FWindow.LoadSkin(name);
        EXPECT_EQ(FWindow.size(), QSize(588, 422));
        EXPECT_FALSE(FWindow.mask().isEmpty());
        // Neither empty nor the full rectangle, so the outline really cuts something off.
        EXPECT_NE(FWindow.mask(), QRegion(0, 0, 588, 422));
        EXPECT_TRUE(FWindow.Cursors.IsAnimated(crHourGlass));
    }
    QList<TSkinListItem> items;
    ListSkins(Skins(), items);
    QStringList names;
    for (const TSkinListItem& item : items) {
        names.append(item.Text);
        EXPECT_EQ(item.Info.Preview.size(), QSize(200, 200));
    }
    // The order of the list is not part of the check, so the names are sorted before comparing.
    names.sort();
    EXPECT_EQ(names, QStringList({"Aquamarine", "Nocturne"}));
}

TEST_F(SkinTargetTest, SkinListSkipsWhatHasNoName)
{
    QList<TSkinListItem> items;
    ListSkins(Skins(), items);
    EXPECT_TRUE(items.isEmpty());

    TTestPackage named;
    named.Set("Skin|Name", "Twin");
    // Wider than a preview but lower: the width is cut to 200 while the height stays 120. Scaling
    // to fit would have given 200 by 80.
    named.Files["small.bmp"] = TTestPackage::Bmp(QImage(300, 120, QImage::Format_RGB32));
    // Two files with the same display name are two entries; the name does not have to be unique.
    Write(named, "one.qsk");
    Write(named, "TWO.QSK");
    TTestPackage nameless;
    Write(nameless, "nameless.qsk");
    TTestPackage empty;
    empty.Set("Skin|Name", "");
    Write(empty, "empty.qsk");
    QFile notZip(QDir(Skins()).filePath("broken.qsk"));
    ASSERT_TRUE(notZip.open(QIODevice::WriteOnly));
    // Begins with the signature of a zip file, so a look at the first bytes is not enough to turn
    // it away.
    notZip.write("PK\x03\x04 broken");
    notZip.close();

    ListSkins(Skins(), items);
    ASSERT_EQ(items.size(), 2);
    for (const TSkinListItem& item : items) {
        EXPECT_EQ(item.Text, "Twin");
        EXPECT_EQ(item.Info.Preview.size(), QSize(200, 120));
    }
    // Starts with an old value to show that the call overwrites it, and that a package that cannot
    // be read clears the name instead of leaving the previous one.
    QString name = "stale";
    ReadSkinDescription(Skins(), "one.qsk", name, nullptr);
    EXPECT_EQ(name, "Twin");
    ReadSkinDescription(Skins(), "broken.qsk", name, nullptr);
    EXPECT_EQ(name, "");
    FWindow.LoadSkin("nameless.qsk"); // not listed, yet it applies
}

// An installed copy: the shipped folder is only read, the user's own folder comes first.
TEST(SkinTargetUserFolderTest, UserPackagesWinOverShippedOnesAndTakeTheFonts)
{
    QTemporaryDir shipped;
    QTemporaryDir user;
    const QString shippedSkins = shipped.filePath("Skins");
    const QString userSkins = user.filePath("Skins");
    // The colour serves as a label: SkinColor after a load tells which of the packages with the
    // same file name was used.
    const auto package = [](const QString& name, const QString& colour) {
        TTestPackage p;
        p.Set("Skin|Name", name);
        p.Set("options|Color", colour);
        return p;
    };
    package("Shipped A", "0x000001").Write(shippedSkins, "a.qsk");
    package("Shipped B", "0x000002").Write(shippedSkins, "b.qsk");
    package("Shipped C", "0x000003").Write(shippedSkins, "c.qsk");
    TTestPackage mine = package("Mine A", "0x0000AA");
    QFile font(kSystemFont);
    ASSERT_TRUE(font.open(QIODevice::ReadOnly));
    mine.Files["mine.ttf"] = font.readAll();
    mine.Set("Fonts|a", "mine.ttf");
    mine.Write(userSkins, "A.QSK");
    // Has no name and sets no colour, yet it still hides the shipped c.qsk.
    TTestPackage nameless;
    nameless.Write(userSkins, "c.qsk");
    package("Mine D", "0x0000DD").Write(userSkins, "d.qsk");

    // The shipped folder is the first argument, the user's folder the second.
    TTestSkinWindow window(shipped.path(), user.path());
    QList<TSkinListItem> items;
    ListSkins(window.SkinsDirs(), items);
    QStringList listed;
    for (const TSkinListItem& item : items)
        listed << item.Text + "=" + item.Info.PackageFile;
    listed.sort();
    // Packages are matched by file name regardless of case, so A.QSK replaces a.qsk. Shipped C is
    // gone because the user's c.qsk takes its place, and that one has no name to be listed by.
    EXPECT_EQ(listed, QStringList({"Mine A=A.QSK", "Mine D=d.qsk", "Shipped B=b.qsk"}));

    window.LoadSkin("a.qsk");
    EXPECT_EQ(window.SkinColor, 0xAA);
    window.LoadSkin("b.qsk");
    EXPECT_EQ(window.SkinColor, 2);
    window.LoadSkin("C.qsk");
    // The default colour and not 3, so the user's nameless package was loaded and not the shipped
    // one.
    EXPECT_EQ(window.SkinColor, 0xFFFFFF);
    EXPECT_TRUE(QFile::exists(user.filePath("FONTS/mine.ttf")));
    // The font went to the user's folder, and the shipped side did not even get an empty one.
    EXPECT_FALSE(QFileInfo::exists(shipped.filePath("FONTS")));
    EXPECT_EQ(window.FontsDir(), user.filePath("FONTS"));
    window.UnLoadFonts();
}

TEST(SkinInfoTest, ANewSkinDiffersLetterForLetter)
{
    EXPECT_FALSE(TSkinInfo::IsNewSkin("default.qsk", "default.qsk"));
    // Unlike the search for package files, this comparison respects case.
    EXPECT_TRUE(TSkinInfo::IsNewSkin("default.qsk", "DEFAULT.QSK"));
    EXPECT_TRUE(TSkinInfo::IsNewSkin("", "default.qsk"));
}

} // namespace
