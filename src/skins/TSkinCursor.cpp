#include "TSkinCursor.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QtEndian>

#include <cstdint>

namespace {

constexpr int kPreferredSize = 32; // the system's default cursor size
constexpr int kMaxFrames = 1000;
constexpr int kMsPerJiffy60 = 1000;
constexpr int kJiffiesPerSecond = 60;
constexpr int kDefaultJiffies = 10;

std::uint16_t Word(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<std::uint16_t>(b.constData() + at);
}
std::uint32_t Dword(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<std::uint32_t>(b.constData() + at);
}

// Directory of an icon or cursor file:
//   0 reserved(2) type(2: 2 = cursor) count(2)
//   6 entries of 16: width(1) height(1) colours(1) reserved(1) hotX(2) hotY(2) bytes(4) offset(4)
constexpr qsizetype kDirHeader = 6;
constexpr qsizetype kDirEntry = 16;

constexpr qsizetype kInfoHeader = 40;
constexpr int kMaxCursorSide = 256;

// The skins' cursors are 32-bit pictures with their mask; loading Qt's icon reader for them cost the
// start-up milliseconds. This gives the same pixels: the alpha channel where the picture has one,
// else the mask. Anything else (other depths, PNG frames, short data) is left to Qt.
QImage PlainCursorPicture(const QByteArray& bytes, qsizetype entry)
{
    const qsizetype size = Dword(bytes, entry + 8);
    const qsizetype offset = Dword(bytes, entry + 12);
    if (offset < kDirHeader || size < kInfoHeader || offset > bytes.size() || size > bytes.size() - offset)
        return {};
    const qsizetype info = offset;
    const auto width = qint32(Dword(bytes, info + 4));
    const auto doubled = qint32(Dword(bytes, info + 8));
    if (Dword(bytes, info) != kInfoHeader || Word(bytes, info + 12) != 1 || Word(bytes, info + 14) != 32 ||
        Dword(bytes, info + 16) != 0 || width <= 0 || width > kMaxCursorSide || doubled <= 0 ||
        doubled % 2 != 0 || doubled / 2 > kMaxCursorSide)
        return {};
    const int height = doubled / 2;
    const qsizetype pixelBytes = qsizetype(width) * height * 4;
    const qsizetype maskStride = (qsizetype(width) + 31) / 32 * 4;
    if (kInfoHeader + pixelBytes + maskStride * height > size)
        return {};
    const auto* pixels = reinterpret_cast<const uchar*>(bytes.constData() + info + kInfoHeader);
    const uchar* mask = pixels + pixelBytes;
    bool hasAlpha = false;
    for (qsizetype i = 3; i < pixelBytes && !hasAlpha; i += 4)
        hasAlpha = pixels[i] != 0;
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        const int row = height - 1 - y; // bottom-up
        const uchar* in = pixels + qsizetype(row) * width * 4;
        const uchar* maskRow = mask + qsizetype(row) * maskStride;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x, in += 4) {
            const bool masked = (maskRow[x / 8] & (0x80 >> (x % 8))) != 0;
            const int alpha = hasAlpha ? in[3] : (masked ? 0 : 255);
            out[x] = qRgba(in[2], in[1], in[0], alpha);
        }
    }
    return image;
}

std::optional<TSkinCursor::TFrame> DecodeCur(const QByteArray& bytes)
{
    if (bytes.size() < kDirHeader + kDirEntry || Word(bytes, 0) != 0 ||
        (Word(bytes, 2) != 2 && Word(bytes, 2) != 1))
        return std::nullopt;
    const int count = Word(bytes, 4);
    if (count == 0 || bytes.size() < kDirHeader + kDirEntry * count)
        return std::nullopt;
    int best = 0;
    int bestDistance = INT32_MAX;
    for (int i = 0; i < count; ++i) {
        const int width = static_cast<unsigned char>(bytes[kDirHeader + kDirEntry * i]);
        const int distance = std::abs((width == 0 ? 256 : width) - kPreferredSize);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    const qsizetype entry = kDirHeader + kDirEntry * best;
    const bool isCursor = Word(bytes, 2) == 2;
    const QPoint hotSpot = isCursor ? QPoint(Word(bytes, entry + 4), Word(bytes, entry + 6)) : QPoint();
    if (QImage plain = PlainCursorPicture(bytes, entry); !plain.isNull())
        return TSkinCursor::TFrame{plain, hotSpot, 0};
    // Qt's icon reader decodes the picture but not the hotspot; it reads the words of the hotspot as
    // planes and bit count, so those go in neutral and the file is called an icon.
    QByteArray icon = bytes;
    qToLittleEndian<std::uint16_t>(1, icon.data() + 2);
    for (int i = 0; i < count; ++i) {
        qToLittleEndian<std::uint16_t>(1, icon.data() + kDirHeader + kDirEntry * i + 4);
        qToLittleEndian<std::uint16_t>(0, icon.data() + kDirHeader + kDirEntry * i + 6);
    }
    QBuffer buffer(&icon);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    reader.setDecideFormatFromContent(false);
    if (!reader.jumpToImage(best) && best != 0)
        return std::nullopt;
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > 256 || size.height() > 256))
        return std::nullopt;
    QImage image = reader.read();
    if (image.isNull() || image.width() > 256 || image.height() > 256)
        return std::nullopt;
    return TSkinCursor::TFrame{image, hotSpot, 0};
}

// An animated cursor is a RIFF file of form "ACON":
//   "anih" header: size, frames, steps, width, height, bits, planes, rate (1/60 s), flags
//   "rate" optional: one rate per step;  "seq " optional: the frame of each step
//   "LIST" of type "fram": one "icon" chunk per frame, each a whole .cur file
struct TAni
{
    QList<QByteArray> Icons;
    QList<std::uint32_t> Rates;
    QList<std::uint32_t> Sequence;
    std::uint32_t Steps = 0;
    std::uint32_t DefaultRate = kDefaultJiffies;
};

QList<std::uint32_t> Dwords(const QByteArray& data)
{
    QList<std::uint32_t> values;
    for (qsizetype at = 0; at + 4 <= data.size() && values.size() < kMaxFrames; at += 4)
        values.append(Dword(data, at));
    return values;
}

void ReadChunks(const QByteArray& bytes, qsizetype from, qsizetype to, TAni& ani)
{
    qsizetype at = from;
    while (at + 8 <= to) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype size = Dword(bytes, at + 4);
        const qsizetype body = at + 8;
        if (size > to - body)
            return; // truncated: keep what came before
        const QByteArray data = bytes.mid(body, size);
        if (id == "anih" && size >= 36) {
            ani.Steps = Dword(data, 8);
            ani.DefaultRate = Dword(data, 28);
        } else if (id == "rate") {
            ani.Rates = Dwords(data);
        } else if (id == "seq ") {
            ani.Sequence = Dwords(data);
        } else if (id == "LIST" && size >= 4 && data.left(4) == "fram") {
            ReadChunks(bytes, body + 4, body + size, ani);
        } else if (id == "icon" && ani.Icons.size() < kMaxFrames) {
            ani.Icons.append(data);
        }
        at = body + size + (size & 1);
    }
}

} // namespace

std::optional<TSkinCursor> TSkinCursor::FromCur(const QByteArray& bytes)
{
    const auto frame = DecodeCur(bytes);
    if (!frame)
        return std::nullopt;
    return TSkinCursor{{*frame}};
}

std::optional<TSkinCursor> TSkinCursor::FromAni(const QByteArray& bytes)
{
    if (bytes.size() < 12 || bytes.left(4) != "RIFF" || bytes.mid(8, 4) != "ACON")
        return std::nullopt;
    TAni ani;
    ReadChunks(bytes, 12, std::min<qsizetype>(bytes.size(), 8 + qsizetype(Dword(bytes, 4))), ani);
    QList<TFrame> decoded;
    for (const QByteArray& icon : ani.Icons) {
        const auto frame = DecodeCur(icon);
        if (!frame)
            return std::nullopt;
        decoded.append(*frame);
    }
    if (decoded.isEmpty())
        return std::nullopt;
    const qsizetype steps = ani.Sequence.isEmpty() ? decoded.size() : ani.Sequence.size();
    TSkinCursor cursor;
    for (qsizetype step = 0; step < steps && step < kMaxFrames; ++step) {
        const std::uint32_t index = ani.Sequence.isEmpty() ? std::uint32_t(step) : ani.Sequence[step];
        if (index >= std::uint32_t(decoded.size()))
            return std::nullopt;
        TFrame frame = decoded[index];
        const std::uint32_t jiffies = step < ani.Rates.size() ? ani.Rates[step] : ani.DefaultRate;
        frame.DelayMs = int(std::clamp<std::uint32_t>(jiffies, 1, 600) * kMsPerJiffy60 / kJiffiesPerSecond);
        cursor.Frames.append(frame);
    }
    return cursor;
}

std::optional<TSkinCursor> TSkinCursor::FromFile(const QString& name, const QByteArray& bytes)
{
    if (QFileInfo(name).suffix().compare(u"ani", Qt::CaseInsensitive) == 0 || bytes.startsWith("RIFF"))
        return FromAni(bytes);
    return FromCur(bytes);
}
