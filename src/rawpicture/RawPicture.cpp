/*
 * Converts a QImage to and from a flat block of bytes: a 16-byte header, then the rows as they lie
 * in memory. Encode first brings the picture to one pixel format, which Decode takes for granted
 * because the header does not record it.
 */
#include "RawPicture.h"

#include <QtEndian>

#include <array>
#include <cstring>

namespace {
constexpr std::array<char, 4> kMagic{'Q', 'P', 'I', 'X'};
constexpr qsizetype kHeaderSize = 16;
constexpr quint32 kMaxSide = 4096;

quint32 Word(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}
} // namespace

namespace RawPicture {
QByteArray Encode(const QImage& picture)
{
    const QImage pixels = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QByteArray bytes(kMagic.data(), kMagic.size());
    for (const qsizetype word :
         {qsizetype(pixels.width()), qsizetype(pixels.height()), pixels.bytesPerLine()}) {
        char little[4];
        qToLittleEndian<quint32>(quint32(word), little);
        bytes.append(little, 4);
    }
    for (int y = 0; y < pixels.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(pixels.constScanLine(y)), pixels.bytesPerLine());
    return bytes;
}

QImage Decode(const QByteArray& bytes)
{
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.constData(), kMagic.data(), kMagic.size()) != 0)
        return {};
    const quint32 width = Word(bytes, 4);
    const quint32 height = Word(bytes, 8);
    const quint32 rowBytes = Word(bytes, 12);
    // The side limits are tested before the products, which keeps those within range. A 263 by 268
    // picture needs rowBytes 1052 and 281952 bytes in all, header included.
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide || rowBytes != width * 4 ||
        bytes.size() - kHeaderSize != qsizetype(rowBytes) * height)
        return {};
    QImage picture(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    // A failed allocation gives a null image; equal row lengths are what lets one memcpy fill all
    // rows.
    if (picture.isNull() || picture.bytesPerLine() != qsizetype(rowBytes))
        return {};
    std::memcpy(picture.bits(), bytes.constData() + kHeaderSize, std::size_t(rowBytes) * height);
    return picture;
}
} // namespace RawPicture
