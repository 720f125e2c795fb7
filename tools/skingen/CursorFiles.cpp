/*
 * Builds Windows cursor files in memory: CurFile writes one image as a cursor, and AniFile wraps
 * one such file per frame in the RIFF container of an animated cursor. Each stream goes through Le
 * before its first number, since QDataStream is big-endian by default. Container sizes precede
 * their contents, so AniFile fills the inner buffers first.
 */
#include "CursorFiles.h"

#include <QBuffer>
#include <QDataStream>

namespace {

QDataStream& Le(QDataStream& s)
{
    s.setByteOrder(QDataStream::LittleEndian);
    return s;
}

} // namespace

QByteArray CurFile(const QImage& source, QPoint hotSpot)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width();
    const int h = image.height();
    // Mask rows hold one bit a pixel, padded to 4 bytes: 32 pixels take 4 bytes, 33 take 8.
    const int maskStride = ((w + 31) / 32) * 4;
    const quint32 pixelBytes = quint32(w * h * 4);
    const quint32 dibBytes = 40 + pixelBytes + quint32(maskStride * h);
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    Le(s);
    s << quint16(0) << quint16(2) << quint16(1);
    // The hot spot sits where an icon has planes and bit depth; the image starts at 22, after 6
    // bytes of header and 16 of entry.
    s << quint8(w) << quint8(h) << quint8(0) << quint8(0) << quint16(hotSpot.x()) << quint16(hotSpot.y())
      << dibBytes << quint32(22);
    // The height is doubled because it counts both the colour rows and the mask rows, each stored
    // bottom row first.
    s << quint32(40) << qint32(w) << qint32(h * 2) << quint16(1) << quint16(32) << quint32(0) << pixelBytes
      << qint32(0) << qint32(0) << quint32(0) << quint32(0);
    for (int y = h - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            s << quint8(qBlue(line[x])) << quint8(qGreen(line[x])) << quint8(qRed(line[x]))
              << quint8(qAlpha(line[x]));
        }
    }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(maskStride, 0);
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // The leftmost pixel is the high bit, so pixel 10 sets 0x20 in byte 1.
        for (int x = 0; x < w; ++x)
            if (qAlpha(line[x]) == 0)
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        s.writeRawData(row.constData(), int(row.size()));
    }
    return bytes;
}

QByteArray AniFile(const QList<QImage>& frames, QPoint hotSpot, int jiffies)
{
    QByteArray list;
    {
        QDataStream s(&list, QIODevice::WriteOnly);
        Le(s);
        s.writeRawData("fram", 4);
        for (const QImage& frame : frames) {
            const QByteArray cur = CurFile(frame, hotSpot);
            s.writeRawData("icon", 4);
            s << quint32(cur.size());
            s.writeRawData(cur.constData(), int(cur.size()));
            // RIFF chunks are aligned to even offsets, and the padding byte isn't counted in the
            // size.
            if (cur.size() % 2)
                s << quint8(0);
        }
    }
    QByteArray body;
    QDataStream s(&body, QIODevice::WriteOnly);
    Le(s);
    s.writeRawData("ACON", 4);
    s.writeRawData("anih", 4);
    // As many steps as frames plays them in order, each for the given number of sixtieths of a
    // second; the final 1 marks them as icon data.
    s << quint32(36) << quint32(36) << quint32(frames.size()) << quint32(frames.size()) << quint32(0)
      << quint32(0) << quint32(0) << quint32(0) << quint32(jiffies) << quint32(1);
    s.writeRawData("LIST", 4);
    s << quint32(list.size());
    s.writeRawData(list.constData(), int(list.size()));
    QByteArray riff;
    QDataStream r(&riff, QIODevice::WriteOnly);
    Le(r);
    r.writeRawData("RIFF", 4);
    r << quint32(body.size());
    r.writeRawData(body.constData(), int(body.size()));
    return riff;
}
