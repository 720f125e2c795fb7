#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// Decodes the pictures of a package with the decoder their extension names, never by sniffing the
// content, and refuses a picture whose declared size is beyond any window before decoding it.
class TPictureDecoder
{
public:
    static constexpr int kMaxSide = 16384;
    static constexpr qint64 kMaxPixels = qint64(16) * 1024 * 1024;
    static constexpr int kAllocationLimitMb = 128;

    // bmp, ico, jpg, jpeg, gif; wmf and emf through SVG. Throws TSkinError naming the file.
    static QImage Picture(const QString& name, const QByteArray& bytes);
    // A Windows bitmap whatever the name says.
    static QImage Bitmap(const QString& name, const QByteArray& bytes);
    // The plain 24-bit bitmaps skins are made of, read without Qt's reader and safe on any thread;
    // a null image for anything else, which Bitmap still reads.
    static QImage PlainBitmap(const QByteArray& bytes);
    static bool IsSupported(const QString& name);

private:
    static QImage Raster(const QString& name, const QByteArray& bytes, const char* format);
    static QImage Svg(const QString& name, const QByteArray& svg);
    static QByteArray WmfToSvg(const QString& name, const QByteArray& bytes);
    static QByteArray EmfToSvg(const QString& name, const QByteArray& bytes);
    static void CheckSize(const QString& name, QSize size);
};
