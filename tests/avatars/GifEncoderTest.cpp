/*
 * Checks EncodeGif by decoding its bytes with Qt's GIF reader and comparing the result with the
 * source pictures. Noise makes repeatable random pictures, Decode reads the frames back, and
 * CountDifferences counts the pixels that are off by more than a tolerance.
 */
#include "GifEncoder.h"

#include "Printers.h"

#include <QBuffer>
#include <QImageReader>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

QList<QImage> Decode(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "gif");
    QList<QImage> frames;
    // A null image ends the loop after the last frame and on a decoding error alike, so the tests
    // check the frame count as well.
    for (QImage frame = reader.read(); !frame.isNull(); frame = reader.read())
        frames.append(frame.convertToFormat(QImage::Format_ARGB32));
    return frames;
}

// Random pixels from a fixed set of colours, one of them fully transparent.
QImage Noise(int width, int height, int colours, quint32 seed)
{
    // The same seed gives the same picture, so a failure can be repeated.
    QRandomGenerator random(seed);
    QList<QRgb> palette{0};
    // Repeats are not filtered out, so `colours` is an upper limit on the distinct values, the
    // transparent entry included.
    while (palette.size() < colours)
        palette.append(0xFF000000 | random.bounded(0x1000000));
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, palette[random.bounded(int(palette.size()))]);
    return image;
}

// Transparent pixels compare equal whatever colour the decoder gives them.
int CountDifferences(const QImage& expected, const QImage& actual, int tolerance)
{
    int differences = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb e = expected.pixel(x, y);
            const QRgb a = actual.pixel(x, y);
            // A pixel expected to be opaque must come back with full alpha; the tolerance covers
            // the colour channels only.
            const bool same = qAlpha(e) == 0 ? qAlpha(a) == 0
                                             : qAlpha(a) == 255 && std::abs(qRed(e) - qRed(a)) <= tolerance &&
                                                   std::abs(qGreen(e) - qGreen(a)) <= tolerance &&
                                                   std::abs(qBlue(e) - qBlue(a)) <= tolerance;
            differences += same ? 0 : 1;
        }
    }
    return differences;
}

TEST(GifEncoderTest, FewColoursRoundTripExactlyAtEverySize)
{
    // Sizes and colour counts walk the code widths, the end of the stream at each width and, for the
    // larger images, the table reset at 4096 codes.
    for (const int colours : {2, 3, 5, 17, 128, 255}) {
        for (const int side : {1, 2, 3, 7, 16, 38, 45, 64, 101}) {
            SCOPED_TRACE(testing::Message() << colours << " colours, " << side << " pixels");
            // One row taller than wide, so swapped dimensions would show. The seed differs for
            // each pair: 17 colours at side 38 give 17038.
            const QImage image = Noise(side, side + 1, colours, quint32(colours * 1000 + side));
            const QList<QImage> frames = Decode(EncodeGif({image}));
            ASSERT_EQ(frames.size(), 1);
            // Must hold before the comparison, which reads the decoded frame at the source's
            // coordinates.
            ASSERT_EQ(frames[0].size(), image.size());
            EXPECT_EQ(CountDifferences(image, frames[0], 0), 0);
        }
    }
}

TEST(GifEncoderTest, ManyColoursAreMergedCloseToTheOriginal)
{
    // 6300 pixels drawn from up to 3000 colours, far beyond the 256 a GIF colour table can hold.
    const QImage image = Noise(90, 70, 3000, 7);
    const QList<QImage> frames = Decode(EncodeGif({image}));
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(CountDifferences(image, frames[0], 64), 0);
}

TEST(GifEncoderTest, FramesShareOnePaletteAndKeepTheirOrder)
{
    QImage first(10, 8, QImage::Format_ARGB32);
    first.fill(0xFFFF0000);
    // With the first frame's red this makes at most 10 colours, few enough for both frames to come
    // back exactly.
    QImage second = Noise(10, 8, 9, 3);
    const QList<QImage> frames = Decode(EncodeGif({first, second}));
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(CountDifferences(first, frames[0], 0), 0);
    EXPECT_EQ(CountDifferences(second, frames[1], 0), 0);
}

TEST(GifEncoderTest, NoFramesGiveNoBytes)
{
    EXPECT_TRUE(EncodeGif({}).isEmpty());
    // A null image counts as no frame.
    EXPECT_TRUE(EncodeGif({QImage()}).isEmpty());
}

} // namespace
