/*
 * Checks that a picture survives Encode and Decode, and that damaged bytes give a null image.
 * Sample supplies a small picture with varying alpha. WithWord overwrites one little-endian word
 * in a copy of the bytes, so that a single header field can be spoiled.
 */
#include "RawPicture.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace {
QImage Sample()
{
    QImage picture(7, 3, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixelColor(x, y, QColor(x * 30, y * 80, 200, 40 + x * 30));
    return picture;
}

QByteArray WithWord(QByteArray bytes, qsizetype at, quint32 value)
{
    qToLittleEndian<quint32>(value, bytes.data() + at);
    return bytes;
}
} // namespace

TEST(RawPicture, RoundTripKeepsEveryPixel)
{
    const QImage picture = Sample();
    const QImage back = RawPicture::Decode(RawPicture::Encode(picture));
    ASSERT_EQ(back.size(), picture.size());
    // Decode gives premultiplied pixels, so the source is converted before comparing.
    EXPECT_EQ(back, picture.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

// The bytes are the program's own, but a damaged build must give no picture rather than a read
// past the end.
TEST(RawPicture, RefusesMalformedBytes)
{
    const QByteArray good = RawPicture::Encode(Sample());
    QByteArray wrongMagic = good;
    wrongMagic[0] = 'X';
    // After the magic come the width at 4, the height at 8 and the bytes per row at 12. A row of 7
    // pixels takes 28 bytes, so 32 must be refused.
    const struct
    {
        const char* Case;
        QByteArray Bytes;
    } cases[] = {
        {"empty", {}},
        {"header only", good.left(16)},
        {"one byte short", good.chopped(1)},
        {"one byte over", good + 'x'},
        {"wrong magic", wrongMagic},
        {"zero width", WithWord(good, 4, 0)},
        {"rows longer than the width", WithWord(good, 12, 7 * 4 + 4)},
        {"height beyond the bytes", WithWord(good, 8, 0xFFFFFFFFu)},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(RawPicture::Decode(c.Bytes).isNull()) << c.Case;
}
