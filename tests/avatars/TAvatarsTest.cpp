/*
 * Tests TAvatars on GIF files written to a temporary folder, then on the shipped set. Tests that
 * need files write them through Write and WriteGif before building TAvatars on the folder. The
 * pictures are made of a few flat colours, so they survive the encoding unchanged and single
 * pixels can be compared exactly.
 */
#include "TAvatars.h"

#include "GifEncoder.h"
#include "Printers.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// All are fully opaque, so none equals 0, which stands for a transparent pixel here and for a
// missing picture in PictureAt.
constexpr QRgb kRed = 0xFFE01010;
constexpr QRgb kBlue = 0xFF1010E0;
constexpr QRgb kGreen = 0xFF10C010;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kCanvas = 0xFF808080;

QImage Filled(int side, QRgb colour)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Red with a transparent top-left pixel, so transparency is visible in every picture.
QImage WithHole(QRgb colour)
{
    QImage image = Filled(kAvatarSize, colour);
    image.setPixel(0, 0, 0);
    return image;
}

class AvatarsTest : public ::testing::Test
{
protected:
    void Write(const QString& fileName, const QByteArray& bytes)
    {
        QFile file(FDir.filePath(fileName));
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    void WriteGif(const QString& fileName, const QList<QImage>& frames)
    {
        Write(fileName, EncodeGif(frames));
    }

    QRgb PictureAt(TAvatars& avatars, const QString& name, QPoint at)
    {
        const QImage* picture = avatars.GetPicture(name);
        // Falling back to 0 makes a missing picture fail the colour comparison instead of crashing
        // the test.
        return picture ? picture->pixel(at) : 0;
    }

    // Each test gets its own fixture object and so its own folder, which is removed with its
    // contents afterwards.
    QTemporaryDir FDir;
};

TEST_F(AvatarsTest, ScansGifsInNameOrderSkippingUnreadableOnes)
{
    QByteArray png;
    QBuffer buffer(&png);
    Filled(4, kRed).save(&buffer, "PNG");

    WriteGif("b.gif", {WithHole(kRed)});
    WriteGif("A.gif", {WithHole(kRed)});
    WriteGif("c.gif", {WithHole(kRed)});
    // Gives the name "c" a second time: a name ends at the first dot of the file name.
    WriteGif("c.big.gif", {WithHole(kRed)});
    WriteGif("Upper.GIF", {WithHole(kRed)});
    // A real GIF under another extension, which must be left out.
    WriteGif("notes.txt", {WithHole(kRed)});
    Write("broken.gif", "GIF89a this is no picture");
    Write("empty.gif", "");
    // The reverse case: a valid picture with the right extension, but not in GIF format.
    Write("disguised.gif", png);
    ASSERT_TRUE(QDir(FDir.path()).mkdir("folder.gif"));

    const TAvatars avatars(FDir.path());
    // The order ignores case; by character code "Upper" would come straight after "A".
    EXPECT_EQ(avatars.Names(), QStringList({"A", "b", "c", "c", "Upper"}));
    EXPECT_EQ(avatars.Images().size(), avatars.Names().size());
}

TEST_F(AvatarsTest, LookupsIgnoreCaseAndFindTheFirstOfRepeatedNames)
{
    // Sorts before cat.gif, as "b" comes before "g" after the dot, so the red picture is the one
    // lookups must find.
    WriteGif("Cat.big.gif", {WithHole(kRed)});
    WriteGif("cat.gif", {WithHole(kBlue)});
    TAvatars avatars(FDir.path());
    ASSERT_EQ(avatars.Names(), QStringList({"Cat", "cat"}));
    for (const char* name : {"cat", "CAT", "Cat"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(avatars.IndexOf(name), 0);
        EXPECT_EQ(PictureAt(avatars, name, {5, 5}), kRed);
    }
    EXPECT_EQ(avatars.IndexOf("dog"), -1);
    EXPECT_EQ(avatars.GetPicture("dog"), nullptr);
    EXPECT_EQ(avatars.GetPicture(""), nullptr);
}

TEST_F(AvatarsTest, PicturesAreCutOrPaddedToTheCell)
{
    QImage large = Filled(50, kGreen);
    // Red covers just the part that fits the cell and blue marks its last pixel. Scaling or
    // centring instead of cutting would bring in green or move the blue. The temporary painter is
    // gone before setPixel touches the image.
    QPainter(&large).fillRect(0, 0, kAvatarSize, kAvatarSize, QColor::fromRgb(kRed));
    large.setPixel(kAvatarSize - 1, kAvatarSize - 1, kBlue);
    WriteGif("large.gif", {large});
    WriteGif("small.gif", {Filled(20, kRed)});
    WriteGif("moving.gif", {Filled(kAvatarSize, kRed), Filled(kAvatarSize, kBlue)});
    TAvatars avatars(FDir.path());

    for (const QImage& cell : avatars.Images())
        EXPECT_EQ(cell.size(), QSize(kAvatarSize, kAvatarSize));
    // Copied, because later GetPicture calls overwrite the shared picture.
    const QImage large38 = *avatars.GetPicture("large");
    EXPECT_EQ(large38.size(), QSize(kAvatarSize, kAvatarSize));
    EXPECT_EQ(large38.pixel(kAvatarSize - 1, kAvatarSize - 1), kBlue);
    EXPECT_EQ(large38.pixel(0, 0), kRed);
    EXPECT_EQ(large38.pixel(kAvatarSize - 1, 0), kRed);

    // The small picture's last own pixel is 19; from 20 on the cell is white padding.
    EXPECT_EQ(PictureAt(avatars, "small", {19, 19}), kRed);
    EXPECT_EQ(PictureAt(avatars, "small", {20, 20}), kWhite);
    // Red is the first frame of the two, so an animation is shown by its first frame.
    EXPECT_EQ(PictureAt(avatars, "moving", {5, 5}), kRed);
}

TEST_F(AvatarsTest, TransparentPixelsShowWhite)
{
    WriteGif("dot.gif", {WithHole(kRed)});
    TAvatars avatars(FDir.path());
    // The stored cell keeps its transparency; white comes in only with GetPicture and Draw.
    EXPECT_EQ(qAlpha(avatars.Images().at(0).pixel(0, 0)), 0);

    const QImage* picture = avatars.GetPicture("dot");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->pixel(0, 0), kWhite);
    EXPECT_EQ(picture->pixel(1, 0), kRed);
    EXPECT_EQ(avatars.GetPicture("DOT"), picture); // the one shared picture, overwritten per call

    QImage canvas = Filled(60, kCanvas);
    {
        // The inner scope ends the painter before the canvas is read.
        QPainter painter(&canvas);
        avatars.Draw(painter, 10, 12, "Dot");
        // An unknown name must draw nothing, which the check of pixel (0, 0) below confirms.
        avatars.Draw(painter, 0, 0, "missing");
    }
    EXPECT_EQ(canvas.pixel(10, 12), kWhite);
    EXPECT_EQ(canvas.pixel(11, 12), kRed);
    EXPECT_EQ(canvas.pixel(10 + kAvatarSize - 1, 12 + kAvatarSize - 1), kRed);
    // The pixels just left and just right of the cell must keep the canvas colour.
    EXPECT_EQ(canvas.pixel(9, 12), kCanvas);
    EXPECT_EQ(canvas.pixel(10 + kAvatarSize, 12), kCanvas);
    EXPECT_EQ(canvas.pixel(0, 0), kCanvas);
}

TEST_F(AvatarsTest, MissingOrEmptyFolderGivesAnEmptyGallery)
{
    // The first folder is never created; the second exists but holds no files.
    for (const QString& folder : {FDir.filePath("absent"), FDir.path()}) {
        const TAvatars avatars(folder);
        EXPECT_TRUE(avatars.Names().isEmpty());
        EXPECT_TRUE(avatars.Images().isEmpty());
    }
}

// The set built into the program folder: enough distinct, lower-case avatars, the one the shipped
// settings name among them, each with a transparent ground and a good part of the cell drawn.
TEST(ShippedAvatarsTest, SetIsCompleteAndDistinct)
{
    TAvatars avatars(QStringLiteral(QUILLO_AVATARS_DIR));
    EXPECT_GE(avatars.Names().size(), 16);
    EXPECT_TRUE(avatars.Names().contains("smile"));
    // Sets drop repeats, so a size equal to the number of names proves that no name or picture
    // occurs twice.
    QSet<QString> names;
    QSet<QByteArray> pictures;
    for (int i = 0; i < avatars.Names().size(); ++i) {
        const QString& name = avatars.Names().at(i);
        const QImage& cell = avatars.Images().at(i);
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(name, name.toLower());
        EXPECT_LE(name.size(), 8);
        EXPECT_EQ(qAlpha(cell.pixel(0, 0)), 0);
        int drawn = 0;
        for (int y = 0; y < kAvatarSize; ++y)
            for (int x = 0; x < kAvatarSize; ++x)
                drawn += qAlpha(cell.pixel(x, y)) == 255 ? 1 : 0;
        // More than a quarter of the cell must be fully opaque.
        EXPECT_GT(drawn, kAvatarSize * kAvatarSize / 4);
        names.insert(name);
        // The pixel bytes are copied into the set and compared whole, so cells differing in one
        // pixel count as distinct.
        pictures.insert(QByteArray(reinterpret_cast<const char*>(cell.constBits()), cell.sizeInBytes()));
    }
    EXPECT_EQ(names.size(), avatars.Names().size());
    EXPECT_EQ(pictures.size(), avatars.Names().size());
}

} // namespace
