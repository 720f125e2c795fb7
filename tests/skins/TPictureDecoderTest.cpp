/*
 * Checks that skin pictures and cursors decode to the right size, pixels, hotspot and frame delay,
 * and that broken ones are refused. The helpers build each file in memory, either through Qt's
 * writers or byte by byte from the format's headers, and the tests pass those bytes with a file
 * name whose extension matters to the result. Where Qt can read the same data, its reader supplies
 * the expected image. The two decoders report failure differently: TPictureDecoder throws
 * TSkinError, while TSkinCursor returns a result that tests false. The tests share no changing
 * state, so they can run in any order.
 */
#include "TPictureDecoder.h"

#include "CursorFiles.h"
#include "Printers.h"
#include "TSkinCursor.h"
#include "TSkinError.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImageReader>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

QByteArray Encode(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage Sample()
{
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(qRgb(10, 200, 30));
    // The one odd pixel is in the bottom left corner, so a picture read upside down fails the
    // check of pixel (0, 3).
    image.setPixel(0, 3, qRgb(255, 0, 255));
    return image;
}

// A Windows bitmap header declaring 100,000 by 100,000 pixels of 24 bits, and no pixels.
QByteArray HugeBitmapHeader()
{
    // A 14-byte file header plus a 40-byte info header; fields not set below stay zero, which for
    // the compression field means none. The declared rows take 300,000 bytes each, 30,000,000,000
    // in all, which no longer fits in 32 bits.
    QByteArray bytes(54, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    qToLittleEndian<quint32>(54, bytes.data() + 10);
    qToLittleEndian<quint32>(40, bytes.data() + 14);
    qToLittleEndian<qint32>(100000, bytes.data() + 18);
    qToLittleEndian<qint32>(100000, bytes.data() + 22);
    qToLittleEndian<quint16>(1, bytes.data() + 26);
    qToLittleEndian<quint16>(24, bytes.data() + 28);
    return bytes;
}

QByteArray Words(std::initializer_list<quint16> words)
{
    QByteArray bytes;
    for (quint16 w : words)
        bytes.append(char(w & 0xFF)).append(char(w >> 8));
    return bytes;
}

// A placeable Windows metafile of 40 by 30 units at 1440 per inch: a red brush, one rectangle.
QByteArray RedRectangleWmf()
{
    // The checksum is the XOR of these ten words and has to follow them directly; here it comes to
    // 0x5287.
    QByteArray header = Words({0xCDD7, 0x9AC6, 0, 0, 0, 40, 30, 1440, 0, 0});
    quint16 sum = 0;
    for (int i = 0; i < 10; ++i)
        sum ^= qFromLittleEndian<quint16>(header.constData() + 2 * i);
    header += Words({sum});
    // A record begins with its own length in words, as two words with the low one first, then its
    // function number. Parameters run backwards, so height comes before width. Changing a record
    // means changing its length too.
    const QByteArray records = Words({5, 0, 0x020B, 0, 0}) +            // SetWindowOrg 0,0
                               Words({5, 0, 0x020C, 30, 40}) +          // SetWindowExt 30 high, 40 wide
                               Words({7, 0, 0x02FC, 0, 0x00FF, 0, 0}) + // CreateBrushIndirect solid red
                               Words({4, 0, 0x012D, 0}) +               // SelectObject 0
                               Words({7, 0, 0x041B, 30, 40, 0, 0}) +    // Rectangle 0,0 - 40,30
                               Words({3, 0, 0});                        // EOF
    // The file size counts words and leaves out the placeable header: 9 for the standard header
    // plus 31 for the records gives 40.
    const int words = 9 + int(records.size()) / 2;
    // The 7 is the length of the longest record, and the 1 before it the number of objects, the
    // brush.
    return header + Words({1, 9, 0x0300, quint16(words & 0xFFFF), quint16(words >> 16), 1, 7, 0, 0}) +
           records;
}

QByteArray Dwords(std::initializer_list<quint32> values)
{
    QByteArray bytes;
    for (quint32 v : values)
        for (int i = 0; i < 4; ++i)
            bytes.append(char((v >> (8 * i)) & 0xFF));
    return bytes;
}

// An enhanced metafile of 40 by 30 device pixels: a red brush, one rectangle.
QByteArray RedRectangleEmf()
{
    // Here a record starts with its type and its length in bytes. The brush takes handle 1, since
    // 0 is reserved, so the header declares two handles.
    const QByteArray records = Dwords({39, 24, 1, 0, 0x000000FF, 0}) + // CreateBrushIndirect
                               Dwords({37, 12, 1}) +                   // SelectObject
                               Dwords({43, 24, 0, 0, 40, 30}) +        // Rectangle
                               Dwords({14, 20, 0, 16, 20});            // EOF
    // 88 header bytes plus 80 of records make 168; the 5 after it in the header counts the header
    // itself as a record.
    const quint32 total = 88 + quint32(records.size());
    // The bounds are inclusive pixels, hence 39 and 29. The frame is in hundredths of a millimetre
    // and follows from the device size at the end: 40 pixels * 271 mm / 1024 pixels is 10.58 mm,
    // written 1058.
    return Dwords({1,       88,    0, 0, 39, 29, 0, 0,    1058, 793, 0x464D4520,
                   0x10000, total, 5, 2, 0,  0,  0, 1024, 768,  271, 203}) +
           records;
}

// The length is passed because the data contains zero bytes; without it the array would stop after
// the seventh byte.
const QByteArray
    kGif1x1("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00,"
            "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
            43);

TEST(PictureDecoderTest, DecodesByExtension)
{
    struct TCase
    {
        const char* Name;
        QByteArray Bytes;
        QSize Size;
    } cases[] = {
        {"a.bmp", Encode(Sample(), "BMP"), {6, 4}}, {"A.BMP", Encode(Sample(), "BMP"), {6, 4}},
        {"a.jpg", Encode(Sample(), "JPG"), {6, 4}}, {"a.jpeg", Encode(Sample(), "JPG"), {6, 4}},
        {"a.ico", Encode(Sample(), "ICO"), {6, 4}}, {"a.gif", kGif1x1, {1, 1}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Only sizes are compared, because JPEG does not keep exact pixels.
        EXPECT_EQ(TPictureDecoder::Picture(c.Name, c.Bytes).size(), c.Size);
    }
    EXPECT_EQ(TPictureDecoder::Bitmap("btn.bmp", Encode(Sample(), "BMP")).pixel(0, 3), qRgb(255, 0, 255));
}

// Every pixel distinct, so a swapped channel, a row off by one or a missed padding byte shows.
QImage Gradient(int width, int height)
{
    // Red identifies the column and green the row: 7 and 11 are odd, so neither product repeats
    // modulo 256 within 256 steps. Pixels stay distinct up to 256 by 256.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 11 % 256, (x + y) * 13 % 256));
    return image;
}

// The same picture stored top row first: negative height, rows reversed.
QByteArray TopDown(QByteArray bmp, int width, int height)
{
    // Rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and are stored in 16, 6
    // pixels take 18 and are stored in 20.
    const qsizetype stride = (width * 3 + 3) & ~3;
    const qsizetype offset = qFromLittleEndian<quint32>(bmp.constData() + 10);
    QByteArray flipped = bmp.left(offset);
    // The source stores its bottom row first, so walking from the last stored row back to the
    // first appends the top row first.
    for (int y = height - 1; y >= 0; --y)
        flipped += bmp.mid(offset + y * stride, stride);
    qToLittleEndian<qint32>(-height, flipped.data() + 22);
    return flipped;
}

TEST(PictureDecoderTest, PlainBitmapsGiveThePixelsOfQtsReader)
{
    for (const QSize size : {QSize(1, 1), QSize(5, 3), QSize(6, 4), QSize(33, 17)}) {
        SCOPED_TRACE(size.width());
        const QImage picture = Gradient(size.width(), size.height());
        const QByteArray bmp = Encode(picture, "BMP");
        // TopDown counts three bytes a pixel, so the checks below only mean something if Qt wrote
        // 24 bits.
        ASSERT_EQ(qFromLittleEndian<quint16>(bmp.constData() + 28), 24);
        const QImage byQt = QImage::fromData(bmp, "BMP");
        EXPECT_EQ(TPictureDecoder::Bitmap("b.bmp", bmp), byQt);
        EXPECT_EQ(TPictureDecoder::Picture("b.bmp", bmp), byQt);
        EXPECT_EQ(TPictureDecoder::Bitmap("b.bmp", TopDown(bmp, size.width(), size.height())), byQt);
        // Short pixel data is left to Qt's reader, which keeps the picture's size.
        EXPECT_EQ(TPictureDecoder::Bitmap("b.bmp", bmp.left(bmp.size() - 1)).size(), size);
    }
    // Other depths go to Qt's reader.
    QImage indexed = Gradient(5, 3).convertToFormat(QImage::Format_Indexed8);
    // Compared with the converted image, not the gradient, since converting to a palette may
    // change colours.
    EXPECT_EQ(TPictureDecoder::Bitmap("i.bmp", Encode(indexed, "BMP")).pixel(4, 2), indexed.pixel(4, 2));
}

TEST(PictureDecoderTest, MetafilesAreDrawnThroughSvg)
{
    const QImage image = TPictureDecoder::Picture("wall.WMF", RedRectangleWmf());
    ASSERT_FALSE(image.isNull());
    // The middle is found from the image's own size, so the test does not depend on the scale
    // chosen, and the loose colour limits leave room for rendering differences.
    const QRgb middle = image.pixel(image.width() / 2, image.height() / 2);
    EXPECT_GT(qRed(middle), 200);
    EXPECT_LT(qGreen(middle), 60);
    const QImage enhanced = TPictureDecoder::Picture("wall.emf", RedRectangleEmf());
    ASSERT_FALSE(enhanced.isNull());
    const QRgb centre = enhanced.pixel(enhanced.width() / 2, enhanced.height() / 2);
    EXPECT_GT(qRed(centre), 200);
    EXPECT_LT(qGreen(centre), 60);
}

// A valid picture is refused too when its content does not match its extension or the extension is
// missing or not accepted. In the altered metafiles, 500 two-byte characters from offset 88 would
// end at 1088 and a first record of 4000 bytes would also overrun the 168 bytes present; the last
// case cuts the final record to 16 of its 20 bytes.
TEST(PictureDecoderTest, BadPicturesFailCleanly)
{
    struct TCase
    {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        {"png named bmp.bmp", Encode(Sample(), "PNG")},
        {"bmp named gif.gif", Encode(Sample(), "BMP")},
        {"a.png", Encode(Sample(), "PNG")},
        {"noextension", Encode(Sample(), "BMP")},
        {"empty.bmp", ""},
        {"headless.bmp", Encode(Sample(), "BMP").mid(14)},
        {"huge.bmp", HugeBitmapHeader()},
        {"garbage.wmf", "this is not a metafile"},
        {"garbage.emf", QByteArray(200, '\x01')},
        // The converter reads what a header or record claims, past the end of the file.
        {"description past its header.emf", RedRectangleEmf().replace(60, 8, Dwords({500, 88}))},
        {"record past the end.emf", RedRectangleEmf().replace(4, 4, Dwords({4000}))},
        {"last record past the end.emf", RedRectangleEmf().chopped(4)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QElapsedTimer timer;
        timer.start();
        EXPECT_THROW(TPictureDecoder::Picture(c.Name, c.Bytes), TSkinError);
        // Refusal must also be quick, so a decoder that works through the claimed size before
        // giving up fails here.
        EXPECT_LT(timer.elapsed(), 2000);
    }
    EXPECT_THROW(TPictureDecoder::Bitmap("huge.bmp", HugeBitmapHeader()), TSkinError);
}

QImage CursorPicture(QRgb colour)
{
    // This format keeps colour and alpha unmultiplied, so a half-transparent colour such as
    // 0x80FF8000 is stored exactly.
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int i = 0; i < 20; ++i)
        image.setPixel(i, i, colour);
    return image;
}

TEST(SkinCursorTest, CurKeepsItsHotspot)
{
    const auto cursor = TSkinCursor::FromFile("arrow.CUR", CurFile(CursorPicture(0xFF00FF00), {5, 7}));
    ASSERT_TRUE(cursor);
    ASSERT_EQ(cursor->Frames.size(), 1);
    EXPECT_EQ(cursor->Frames[0].HotSpot, QPoint(5, 7));
    EXPECT_EQ(cursor->Frames[0].Image.size(), QSize(32, 32));
    EXPECT_EQ(cursor->Frames[0].Image.pixel(3, 3), 0xFF00FF00);
    EXPECT_EQ(qAlpha(cursor->Frames[0].Image.pixel(3, 4)), 0);
}

// Our own reading of 32-bit cursors gives what Qt's icon reader gives. Where every alpha byte is
// zero (cursors made before pictures had alpha) the mask decides, as it does on Windows; Qt's
// reader would show nothing at all.
TEST(SkinCursorTest, PlainCursorsReadAsQtReadsThem)
{
    QImage picture = CursorPicture(0x80FF8000);
    // An opaque pixel off the diagonal, which shows a mirrored or transposed picture that the
    // diagonal alone could hide.
    picture.setPixel(30, 2, 0xFF102030);
    const QByteArray cur = CurFile(picture, {0, 0});
    QByteArray icon = cur;
    // Type 1 marks an icon, where a cursor has 2.
    qToLittleEndian<quint16>(1, icon.data() + 2);
    qToLittleEndian<quint32>(1, icon.data() + 10); // planes 1, bit count 0 in place of the hotspot
    QBuffer buffer(&icon);
    buffer.open(QIODevice::ReadOnly);
    const QImage expected = QImageReader(&buffer, "ico").read();
    ASSERT_FALSE(expected.isNull());
    const auto cursor = TSkinCursor::FromFile("x.cur", cur);
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor->Frames[0].Image.convertToFormat(expected.format()), expected);

    QByteArray maskOnly = cur;
    // The pixels follow the 6-byte file header, one 16-byte directory entry and the 40-byte info
    // header, so they start at 62.
    constexpr qsizetype kPixels = 6 + 16 + 40;
    // Alpha is the fourth byte of each pixel, so this clears bytes 65 to 4157 in steps of four,
    // 1024 in all, and leaves the colours and the mask after them as they were.
    for (qsizetype i = kPixels + 3; i < kPixels + 32 * 32 * 4; i += 4)
        maskOnly[i] = 0;
    const auto masked = TSkinCursor::FromFile("x.cur", maskOnly);
    ASSERT_TRUE(masked);
    // The mask has one bit a pixel, so the former alpha of 0x80 comes back as fully opaque.
    EXPECT_EQ(masked->Frames[0].Image.pixel(3, 3), 0xFFFF8000);
    EXPECT_EQ(masked->Frames[0].Image.pixel(30, 2), 0xFF102030);
    EXPECT_EQ(qAlpha(masked->Frames[0].Image.pixel(3, 4)), 0);
}

TEST(SkinCursorTest, AniGivesFramesWithTheirRate)
{
    const QByteArray ani = AniFile(
        {CursorPicture(0xFFFF0000), CursorPicture(0xFF0000FF), CursorPicture(0xFF00FF00)}, {16, 16}, 6);
    const auto cursor = TSkinCursor::FromFile("busy.ani", ani);
    ASSERT_TRUE(cursor);
    ASSERT_EQ(cursor->Frames.size(), 3);
    EXPECT_EQ(cursor->Frames[1].Image.pixel(0, 0), 0xFF0000FF);
    EXPECT_EQ(cursor->Frames[2].HotSpot, QPoint(16, 16));
    // Six units of 1/60 second are 100 ms.
    EXPECT_EQ(cursor->Frames[0].DelayMs, 100);
}

TEST(SkinCursorTest, BrokenCursorsGiveNothing)
{
    const QByteArray cur = CurFile(CursorPicture(0xFF00FF00), {1, 1});
    const QByteArray ani = AniFile({CursorPicture(0xFFFF0000)}, {1, 1}, 6);
    QByteArray badSize = ani;
    // The RIFF size field is at offset 4; this value claims almost 4 GiB.
    qToLittleEndian<quint32>(0xFFFFFFF0u, badSize.data() + 4);
    // The cursor cut to 30 bytes ends 8 bytes into its info header, which starts at 22. Each input
    // is tried under both extensions, so neither reader may accept it.
    const QByteArray cases[] = {
        "", "RIFF", cur.left(30), ani.left(40), QByteArray(100, 'x'), "RIFF\x04\x00\x00\x00ACON"};
    for (const QByteArray& bytes : cases) {
        EXPECT_FALSE(TSkinCursor::FromFile("x.ani", bytes));
        EXPECT_FALSE(TSkinCursor::FromFile("x.cur", bytes));
    }
    EXPECT_TRUE(TSkinCursor::FromFile("x.ani", badSize)); // a RIFF size past the end reads what is there
}

} // namespace
