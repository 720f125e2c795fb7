/*
 * Turns a list of images into GIF bytes in two passes: the first settles one palette over all the
 * frames, the second maps each frame's pixels to palette indices and compresses them. EncodeGif
 * drives both, writing the header and colour table before WriteFrame adds each frame through
 * WriteLzw. An opaque pixel finds its entry only because its own frame took part in building the
 * palette. Frames must be ARGB32 by then, as their rows are read as QRgb.
 */
#include "GifEncoder.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kMaxPaletteColours = 255; // one more index is kept for transparency
constexpr int kMaxCode = 4095;
constexpr int kSubBlock = 255;

bool IsTransparent(QRgb pixel)
{
    return qAlpha(pixel) < 128;
}

// The result's alpha is 255, so pixels that differ only in alpha share one key. With shift 3, red
// 200 and 207 both become 25.
QRgb Reduced(QRgb pixel, int shift)
{
    return qRgb(qRed(pixel) >> shift, qGreen(pixel) >> shift, qBlue(pixel) >> shift);
}

struct TPalette
{
    std::vector<QRgb> colours;
    QHash<QRgb, int> indexOfReduced;
    int shift = 0;
    int transparentIndex = -1;

    int IndexOf(QRgb pixel) const
    {
        return IsTransparent(pixel) ? transparentIndex : indexOfReduced.value(Reduced(pixel, shift));
    }
};

// Drops low bits until the distinct colours fit; each entry is the mean of the colours it stands for.
TPalette BuildPalette(const QList<QImage>& frames)
{
    TPalette palette;
    // This ends by shift 6 at the latest, where two bits a channel leave 64 colours; shift 5 could
    // still leave 512.
    for (palette.shift = 0;; ++palette.shift) {
        palette.indexOfReduced.clear();
        bool transparent = false;
        for (const QImage& frame : frames) {
            for (int y = 0; y < frame.height(); ++y) {
                const auto* row = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
                for (int x = 0; x < frame.width(); ++x) {
                    if (IsTransparent(row[x])) {
                        transparent = true;
                    } else if (!palette.indexOfReduced.contains(Reduced(row[x], palette.shift))) {
                        palette.indexOfReduced.insert(Reduced(row[x], palette.shift),
                                                      int(palette.indexOfReduced.size()));
                    }
                }
            }
        }
        if (palette.indexOfReduced.size() <= kMaxPaletteColours) {
            // The transparent entry comes right after the opaque ones, so 255 opaque colours put
            // it at 255, the last index a byte can hold.
            palette.transparentIndex = transparent ? int(palette.indexOfReduced.size()) : -1;
            break;
        }
    }
    std::vector<std::array<long, 4>> sums(palette.indexOfReduced.size(), {0, 0, 0, 0});
    for (const QImage& frame : frames) {
        for (int y = 0; y < frame.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
            for (int x = 0; x < frame.width(); ++x) {
                if (!IsTransparent(row[x])) {
                    auto& sum = sums[palette.indexOfReduced.value(Reduced(row[x], palette.shift))];
                    sum[0] += qRed(row[x]);
                    sum[1] += qGreen(row[x]);
                    sum[2] += qBlue(row[x]);
                    ++sum[3];
                }
            }
        }
    }
    // No count is zero, since each index was created by at least one opaque pixel of these same
    // frames.
    for (const auto& sum : sums)
        palette.colours.push_back(qRgb(int(sum[0] / sum[3]), int(sum[1] / sum[3]), int(sum[2] / sum[3])));
    if (palette.transparentIndex >= 0)
        palette.colours.push_back(qRgb(255, 255, 255));
    return palette;
}

// log2 of the colour table's size, at least 1 as the format requires.
int TableBits(std::size_t colours)
{
    int bits = 1;
    while ((std::size_t(1) << bits) < colours)
        ++bits;
    return bits;
}

void PutWord(QByteArray& out, int value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

// Codes are packed least significant bit first and cut into sub-blocks of at most 255 bytes.
class TBitWriter
{
public:
    void Write(int code, int bits)
    {
        // Fewer than 8 bits are left from the last call, so a 12-bit code brings the total to 19
        // at most. Codes 4, 1 and 5 at 3 bits each make 0x14C: byte 0x4C goes out and one bit
        // waits.
        FAccumulator |= std::uint32_t(code) << FCount;
        FCount += bits;
        while (FCount >= 8) {
            FBytes.append(char(FAccumulator & 0xFF));
            FAccumulator >>= 8;
            FCount -= 8;
        }
    }

    // To be called once, after the last code: leftover bits are padded with zeros to a byte, and
    // an empty sub-block ends the data.
    void FlushInto(QByteArray& out)
    {
        if (FCount > 0)
            FBytes.append(char(FAccumulator & 0xFF));
        for (qsizetype at = 0; at < FBytes.size(); at += kSubBlock) {
            const qsizetype length = std::min<qsizetype>(kSubBlock, FBytes.size() - at);
            out.append(char(length));
            out.append(FBytes.mid(at, length));
        }
        out.append(char(0));
    }

private:
    QByteArray FBytes;
    std::uint32_t FAccumulator = 0;
    int FCount = 0;
};

// The indices must not be empty and must lie below the clear code. With a minimum size of 2, the
// indices 1, 1, 1 give the codes 4 (clear), 1, 6 (the new pair 1, 1) and 5 (end).
void WriteLzw(QByteArray& out, const std::vector<std::uint8_t>& indices, int minCodeSize)
{
    const int clearCode = 1 << minCodeSize;
    std::unordered_map<std::uint32_t, int> table;
    int codeSize = minCodeSize + 1;
    int lastCode = clearCode + 1;
    TBitWriter writer;
    writer.Write(clearCode, codeSize);
    int prefix = indices.front();
    for (std::size_t i = 1; i < indices.size(); ++i) {
        const std::uint32_t key = (std::uint32_t(prefix) << 8) | indices[i];
        if (const auto found = table.find(key); found != table.end()) {
            prefix = found->second;
            continue;
        }
        writer.Write(prefix, codeSize);
        table.emplace(key, ++lastCode);
        // The decoder is one entry behind, so codes widen once the newest entry no longer fits: at
        // 3 bits, adding code 8 moves to 4.
        if (lastCode >= (1 << codeSize) && codeSize < 12)
            ++codeSize;
        // No further entry fits in 12 bits, so the clear code goes out at the old width before
        // both sides start over.
        if (lastCode == kMaxCode) {
            writer.Write(clearCode, codeSize);
            table.clear();
            codeSize = minCodeSize + 1;
            lastCode = clearCode + 1;
        }
        prefix = indices[i];
    }
    writer.Write(prefix, codeSize);
    // The decoder adds one more entry on reading the last code and may widen before the end code.
    if (lastCode + 1 == (1 << codeSize) && codeSize < 12)
        ++codeSize;
    writer.Write(clearCode + 1, codeSize);
    out.append(char(minCodeSize));
    writer.FlushInto(out);
}

void WriteFrame(QByteArray& out, const QImage& frame, const TPalette& palette, int delay, int minCodeSize)
{
    // Graphic control extension: restore to background between frames, optional transparent index.
    const bool transparent = palette.transparentIndex >= 0;
    out.append("\x21\xF9\x04", 3);
    out.append(char((2 << 2) | (transparent ? 1 : 0)));
    PutWord(out, delay);
    out.append(char(transparent ? palette.transparentIndex : 0));
    out.append(char(0));

    out.append(char(0x2C));
    PutWord(out, 0);
    PutWord(out, 0);
    PutWord(out, frame.width());
    PutWord(out, frame.height());
    // No local colour table and no interlacing: the indices refer to the shared table, row by row
    // from the top.
    out.append(char(0));

    std::vector<std::uint8_t> indices;
    indices.reserve(std::size_t(frame.width()) * std::size_t(frame.height()));
    for (int y = 0; y < frame.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
        for (int x = 0; x < frame.width(); ++x)
            indices.push_back(std::uint8_t(palette.IndexOf(row[x])));
    }
    WriteLzw(out, indices, minCodeSize);
}

} // namespace

QByteArray EncodeGif(const QList<QImage>& frames, int delayCentiseconds)
{
    if (frames.isEmpty() || frames.front().isNull())
        return {};
    QList<QImage> argb;
    for (const QImage& frame : frames)
        argb.append(frame.convertToFormat(QImage::Format_ARGB32));
    const TPalette palette = BuildPalette(argb);
    const int tableBits = TableBits(palette.colours.size());

    QByteArray out("GIF89a");
    PutWord(out, argb.front().width());
    PutWord(out, argb.front().height());
    out.append(char(0x80 | (7 << 4) | (tableBits - 1)));
    out.append(char(palette.transparentIndex >= 0 ? palette.transparentIndex : 0));
    out.append(char(0));
    for (int i = 0; i < (1 << tableBits); ++i) {
        // The table must have its full power of two, so 5 colours take 8 entries, the last 3
        // black.
        const QRgb colour = i < int(palette.colours.size()) ? palette.colours[std::size_t(i)] : 0;
        out.append(char(qRed(colour)));
        out.append(char(qGreen(colour)));
        out.append(char(qBlue(colour)));
    }
    // The explicit length keeps the zero bytes, which would end a C string; a loop count of zero
    // means endless repetition.
    if (argb.size() > 1)
        out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    // The format allows no LZW minimum below 2, even for a two-colour table.
    const int minCodeSize = std::max(2, tableBits);
    for (const QImage& frame : argb)
        WriteFrame(out, frame, palette, delayCentiseconds, minCodeSize);
    out.append(char(0x3B));
    return out;
}
