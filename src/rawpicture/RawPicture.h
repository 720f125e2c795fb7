#pragma once

#include <QByteArray>
#include <QImage>

// The program's pictures as they sit in memory: premultiplied ARGB rows after a header of magic,
// width, height and row length (little-endian 32-bit words). Taking one is a copy, not a decode:
// a PNG of the splash alone cost the start-up 2 ms to decode and 2 ms more to find its decoder.
namespace RawPicture {
QByteArray Encode(const QImage& picture);
// A null image for anything but a whole, well-formed picture.
QImage Decode(const QByteArray& bytes);
} // namespace RawPicture
