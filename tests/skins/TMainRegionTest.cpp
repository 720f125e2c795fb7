/*
 * Feeds outline expressions to BuildMainRegion and checks the region that comes back, along with
 * its kind. Small shapes are compared pixel by pixel with drawn masks, larger ones by a few points
 * inside and outside. The remaining tests cover which texts yield no region and which throw
 * TSkinError, the range allowed for numbers, the list of regions made on the way, and the time
 * taken by long expressions.
 */
#include "TMainRegion.h"

#include "Printers.h"
#include "TSkinError.h"

#include <QElapsedTimer>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

using TKind = TMainRegion::TKind;

// Rows of '#' (inside) and '.' (outside) from the window's corner, one character per pixel.
QStringList MaskOf(const QRegion& region, int width, int height)
{
    // Points beyond the region simply read as outside, so the sampled area may be larger than the
    // shape.
    QStringList rows;
    for (int y = 0; y < height; ++y) {
        QString row;
        for (int x = 0; x < width; ++x)
            row += region.contains(QPoint(x, y)) ? u'#' : u'.';
        rows << row;
    }
    return rows;
}

struct TMaskCase
{
    const char* Expression;
    QStringList Mask; // one row more and one column more than the shape, so the far edges are seen
};

// Masks worked out by hand: a pixel is inside when its centre is, the right and bottom edges are out.
const TMaskCase kMaskCases[] = {
    {"rect(1,1,4,3)", {"......", ".###..", ".###..", "......"}},
    {"rect(4,3,1,1)", {"......", ".###..", ".###..", "......"}},
    {"rect(2,2,2,5)", {"....", "....", "....", "...."}},
    {"elliptic(0,0,4,4)", {".##..", "####.", "####.", ".##..", "....."}},
    {"elliptic(0,0,6,4)", {".####..", "######.", "######.", ".####..", "......."}},
    {"elliptic(0,0,8,8)",
     {"..####...", ".######..", "########.", "########.", "########.", "########.", ".######..", "..####...",
      "........."}},
    {"round(0,0,8,6,4,4)",
     {".######..", "########.", "########.", "########.", "########.", ".######..", "........."}},
    {"round(0,0,5,3,1,1)", {"#####.", "#####.", "#####.", "......"}},
    {"polygon(0,0,8,0,0,8)",
     {"#######.", "######..", "#####...", "####....", "###.....", "##......", "#.......", "........"}},
    // The same square twice round: winding fill keeps it filled where alternate fill would empty it.
    {"polygon(0,0,4,0,4,4,0,4,0,0,4,0,4,4,0,4)", {"####.", "####.", "####.", "####.", "....."}},
    {"polygon(0,0,4,0,4,4,0,4)", {"####.", "####.", "####.", "####.", "....."}},
    {"rect(0,0,6,4)!xor rect(2,1,4,3)", {"######.", "##..##.", "##..##.", "######.", "......."}},
    {"rect(0,0,4,2)!or rect(2,1,6,3)", {"####...", "######.", "..####.", "......."}},
    {"rect(0,0,4,3)!and rect(2,1,6,4)", {"......", "..##..", "..##..", "......"}},
};

TEST(MainRegionTest, ShapesMatchHandMadeMasks)
{
    // In elliptic(0,0,4,4) the centre is (2,2) and the radius 2. Pixel (0,0) has its centre at
    // (0.5,0.5), so 1.5² + 1.5² = 4.5 exceeds 4 and it is out; pixel (1,0) gives 0.5² + 1.5² = 2.5
    // and is in. That is the row ".##..". Corners may come in either order: rect(4,3,1,1) has the
    // mask of rect(1,1,4,3).
    for (const TMaskCase& c : kMaskCases) {
        SCOPED_TRACE(c.Expression);
        const TMainRegion result = BuildMainRegion(QString::fromLatin1(c.Expression));
        ASSERT_EQ(result.Kind, TKind::Shape);
        // The mask also sets the area sampled: its first row gives the width and its row count the
        // height, so the rows of one mask must be equally long.
        EXPECT_EQ(MaskOf(result.Region, int(c.Mask[0].size()), int(c.Mask.size())), c.Mask);
    }
}

// A case that expects NoRegion leaves both lists empty, so there only the kind is compared.
struct TPointsCase
{
    const char* Expression;
    TKind Kind;
    std::vector<QPoint> Inside;
    std::vector<QPoint> Outside;
};

// Combining starts from an empty region: a leading "and" leaves nothing inside, while a leading
// "or" or "xor" gives the shape itself. An unknown shape name yields NoRegion when it stands
// without an operator, but after "or" it leaves the region as it was. Surplus numbers are ignored,
// and $A and 0XA both read as 10.
const TPointsCase kGrammarCases[] = {
    {"rect(0,0,200,100)", TKind::Shape, {{0, 0}, {199, 99}}, {{200, 50}, {100, 100}, {-1, 0}}},
    {"rect(0,0,200,100)!xor elliptic(50,25,150,75)",
     TKind::Shape,
     {{0, 0}, {49, 50}, {199, 99}},
     {{100, 50}, {60, 50}}},
    {"rect(0,0,200,100)!or round(150,0,300,100,20,20)",
     TKind::Shape,
     {{250, 50}, {299, 50}, {150, 0}},
     {{299, 0}, {300, 50}}},
    {"rect(0,0,10,10)!rect(0,0,50,50)", TKind::Shape, {{49, 49}, {0, 0}}, {{50, 50}}},
    {"and rect(0,0,10,10)", TKind::Shape, {}, {{0, 0}, {5, 5}}},
    {"or rect(0,0,10,10)", TKind::Shape, {{0, 0}, {9, 9}}, {{10, 10}}},
    {"xor rect(0,0,10,10)", TKind::Shape, {{0, 0}, {9, 9}}, {{10, 10}}},
    {"rect(0,0,10,10)!", TKind::Shape, {{9, 9}}, {{10, 10}}},
    {"Rect(0,0,10,10)", TKind::NoRegion, {}, {}},
    {"rect(0, 0,10,10)", TKind::NoRegion, {}, {}},
    {"rect(0,0,10,10) !or rect(5,5,20,20)", TKind::NoRegion, {}, {}},
    {"rect(0,0,10,10)! or rect(5,5,20,20)", TKind::NoRegion, {}, {}},
    {"rect(0,0,10,10)!or  rect(5,5,20,20)", TKind::Shape, {{9, 9}}, {{15, 15}}},
    {" rect(0,0,10,10)", TKind::Shape, {{9, 9}}, {{10, 10}}},
    {"rect(0,0,10,10)!!or rect(0,0,5,5)", TKind::NoRegion, {}, {}},
    {"rect(0,0,10,10)!circle(0,0,5,5)", TKind::NoRegion, {}, {}},
    {"rect(0,0,10,10)!or circle(0,0,5,5)", TKind::Shape, {{9, 9}}, {{10, 10}}},
    {"polygon(0,0,100,0,50,80,7)", TKind::Shape, {{50, 40}, {1, 0}}, {{0, 79}, {99, 79}}},
    {"polygon(0,0,100,0,50,80,)", TKind::Shape, {{50, 40}}, {{0, 79}}},
    {"rect(0,0,10,10,99)", TKind::Shape, {{9, 9}}, {{10, 10}}},
    {"rect(0,0,10,10)junk after", TKind::NoRegion, {}, {}},
    {"rect(0,0,10,10)trailing", TKind::Shape, {{9, 9}}, {{10, 10}}},
    {"rect($0,0x0,$A,0XA)", TKind::Shape, {{9, 9}}, {{10, 10}}},
    {"rect(-5,-5,+10,10)", TKind::Shape, {{0, 0}, {9, 9}}, {{10, 10}}},
    {"polygon()", TKind::NoRegion, {}, {}},
    {"rect(0,0,10,10)!or polygon()", TKind::Shape, {{9, 9}}, {{10, 10}}},
};

TEST(MainRegionTest, GrammarEdgeCases)
{
    for (const TPointsCase& c : kGrammarCases) {
        SCOPED_TRACE(c.Expression);
        const TMainRegion result = BuildMainRegion(QString::fromLatin1(c.Expression));
        // A wrong kind ends the whole test here, so the cases after it do not run.
        ASSERT_EQ(result.Kind, c.Kind);
        for (const QPoint& p : c.Inside)
            EXPECT_TRUE(result.Region.contains(p)) << p.x() << "," << p.y();
        for (const QPoint& p : c.Outside)
            EXPECT_FALSE(result.Region.contains(p)) << p.x() << "," << p.y();
    }
}

TEST(MainRegionTest, EmptyExpressionChangesNothing)
{
    QList<QRegion> made;
    EXPECT_EQ(BuildMainRegion(QString(), &made).Kind, TKind::NoChange);
    EXPECT_EQ(made.size(), 1); // the initial empty region is made all the same
}

TEST(MainRegionTest, RecordsEveryRegionMade)
{
    QList<QRegion> made;
    BuildMainRegion(QStringLiteral("rect(0,0,1,1)!oval(1)!or rect(1,1,2,2)"), &made);
    // Counting the initial empty region, three leaves one for each rect and none for the unknown
    // oval.
    EXPECT_EQ(made.size(), 3);
}

TEST(MainRegionTest, MalformedNumbersOfAKnownShapeFail)
{
    // A known shape with bad numbers throws instead of giving NoRegion. Position matters: "rect(0,
    // 0,10,10)" alone is NoRegion in the grammar table, yet the same stray space after "!or "
    // fails here.
    const char* const bad[] = {
        "rect(0,0,10",
        "rect(0,0,10,10",
        "rect(0,0,10)",
        "rect(0,0,10,x)",
        "round(0,0,10,10,5)",
        "elliptic()",
        "rect(0,0,1,1)!or rect(0, 0,1,1)",
        "polygon(0,0,1,z)",
        "rect(0,0,99999999999,1)",
    };
    for (const char* expression : bad) {
        SCOPED_TRACE(expression);
        EXPECT_THROW(BuildMainRegion(QString::fromLatin1(expression)), TSkinError);
    }
}

// Shapes may reach one largest window past each edge and are clipped there; a number beyond fails.
TEST(MainRegionTest, ShapeNumbersAreHeldToTheirRange)
{
    // The ellipse is centred on x = 200 and runs from y = -4096 to 8192, so column 200 is covered
    // over that whole height. Row 4096 is therefore missing only because the result is clipped to
    // rows 0 to 4095.
    const TMainRegion tall = BuildMainRegion(QStringLiteral("elliptic(0,-4096,400,8192)"));
    ASSERT_EQ(tall.Kind, TKind::Shape);
    EXPECT_TRUE(tall.Region.contains(QPoint(200, 0)));
    EXPECT_TRUE(tall.Region.contains(QPoint(200, 4095)));
    EXPECT_FALSE(tall.Region.contains(QPoint(200, 4096)));
    // The corner ellipses have a radius of 4096, so the top left arc is centred on (0,0), well
    // inside the shape. The triangle's slanting right edge is x + y = 8192, which leaves
    // (2000,2000) inside as well.
    const TMainRegion wide = BuildMainRegion(QStringLiteral("round(-4096,-4096,8192,8192,8192,8192)!and "
                                                            "polygon(-4096,0,8192,0,0,8192)"));
    ASSERT_EQ(wide.Kind, TKind::Shape);
    EXPECT_TRUE(wide.Region.contains(QPoint(0, 0)));
    EXPECT_TRUE(wide.Region.contains(QPoint(2000, 2000)));
    // Numbers from -4096 to 8192 were accepted above; each of these expressions has one outside
    // that range. Corner sizes and the later points of a polygon are held to it too.
    for (const char* expression : {"rect(-4097,0,1,1)", "rect(0,0,1,8193)", "round(0,0,1,1,1,-2147483648)",
                                   "elliptic(0,0,2147483647,1)", "polygon(0,0,1,1,8193,0)",
                                   "rect(0,0,1,1)!or polygon(0,0,1,1,2,2,3,-4097)"}) {
        SCOPED_TRACE(expression);
        EXPECT_THROW(BuildMainRegion(QString::fromLatin1(expression)), TSkinError);
    }
}

// The limit holds for the product's build; sanitizers make every memory access several times dearer.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 kBuildLimitMs = 5000;
#else
constexpr qint64 kBuildLimitMs = 1000;
#endif

// Expressions of the full 2047 characters that are hardest to build: many crossings per row, and many
// combinations of full-size shapes.
QString Comb(int offset)
{
    // Each k adds a point on row 0 and one on row 4095, 8 pixels to the right: 0,0 then 8,4095
    // then 16,0 then 24,4095. The edges run nearly the full height, so every row between crosses
    // them all. Stopping at about 900 characters lets two combs and "!xor " fit into 2047.
    QString points;
    for (int k = 0; points.size() < 900; ++k)
        points += QStringLiteral("%1,0,%2,4095,").arg(k * 16 + offset).arg(k * 16 + 8 + offset);
    return QStringLiteral("polygon(") + points + QStringLiteral("4095,4095)");
}

TEST(MainRegionTest, LongestExpressionsBuildInUnderASecond)
{
    // Every ellipse differs a little from the one before, with left 7 and bottom 4091 for i = 1,
    // so xor leaves thin slivers instead of cancelling whole shapes.
    QString ellipses = QStringLiteral("elliptic(0,0,4096,4096)");
    for (int i = 1; ellipses.size() < 2000; ++i)
        ellipses += QStringLiteral("!xor elliptic(%1,0,4096,%2)").arg(i * 7).arg(4096 - i * 5);
    const QString combs = (Comb(0) + QStringLiteral("!xor ") + Comb(4)).left(2047);
    for (const QString& expression : {ellipses.left(2047), combs}) {
        QElapsedTimer timer;
        timer.start();
        const TMainRegion result = BuildMainRegion(expression);
        EXPECT_LT(timer.elapsed(), kBuildLimitMs) << expression.size();
        // The kind is checked only loosely because time is the point here, though an exception
        // would fail the test as well.
        EXPECT_NE(result.Kind, TKind::NoChange);
    }
}

} // namespace
