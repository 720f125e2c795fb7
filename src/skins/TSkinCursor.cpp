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

std::optional<TSkinCursor::TFrame> DecodeCur(const QByteArray& bytes)
{
    if (bytes.size() < kDirHeader + kDirEntry || Word(bytes, 0) != 0 ||
        (Word(bytes, 2) != 2 && Word(bytes, 2) != 1)) {
        return std::nullopt;
    }
    const int count = Word(bytes, 4);
    if (count == 0 || bytes.size() < kDirHeader + kDirEntry * count) {
        return std::nullopt;
    }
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
    if (!reader.jumpToImage(best) && best != 0) {
        return std::nullopt;
    }
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > 256 || size.height() > 256)) {
        return std::nullopt;
    }
    QImage image = reader.read();
    if (image.isNull() || image.width() > 256 || image.height() > 256) {
        return std::nullopt;
    }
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
    for (qsizetype at = 0; at + 4 <= data.size() && values.size() < kMaxFrames; at += 4) {
        values.append(Dword(data, at));
    }
    return values;
}

void ReadChunks(const QByteArray& bytes, qsizetype from, qsizetype to, TAni& ani)
{
    qsizetype at = from;
    while (at + 8 <= to) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype size = Dword(bytes, at + 4);
        const qsizetype body = at + 8;
        if (size > to - body) {
            return; // truncated: keep what came before
        }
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
    if (!frame) {
        return std::nullopt;
    }
    return TSkinCursor{{*frame}};
}

std::optional<TSkinCursor> TSkinCursor::FromAni(const QByteArray& bytes)
{
    if (bytes.size() < 12 || bytes.left(4) != "RIFF" || bytes.mid(8, 4) != "ACON") {
        return std::nullopt;
    }
    TAni ani;
    ReadChunks(bytes, 12, std::min<qsizetype>(bytes.size(), 8 + qsizetype(Dword(bytes, 4))), ani);
    QList<TFrame> decoded;
    for (const QByteArray& icon : ani.Icons) {
        const auto frame = DecodeCur(icon);
        if (!frame) {
            return std::nullopt;
        }
        decoded.append(*frame);
    }
    if (decoded.isEmpty()) {
        return std::nullopt;
    }
    const qsizetype steps = ani.Sequence.isEmpty() ? decoded.size() : ani.Sequence.size();
    TSkinCursor cursor;
    for (qsizetype step = 0; step < steps && step < kMaxFrames; ++step) {
        const std::uint32_t index = ani.Sequence.isEmpty() ? std::uint32_t(step) : ani.Sequence[step];
        if (index >= std::uint32_t(decoded.size())) {
            return std::nullopt;
        }
        TFrame frame = decoded[index];
        const std::uint32_t jiffies = step < ani.Rates.size() ? ani.Rates[step] : ani.DefaultRate;
        frame.DelayMs = int(std::clamp<std::uint32_t>(jiffies, 1, 600) * kMsPerJiffy60 / kJiffiesPerSecond);
        cursor.Frames.append(frame);
    }
    return cursor;
}

std::optional<TSkinCursor> TSkinCursor::FromFile(const QString& name, const QByteArray& bytes)
{
    if (QFileInfo(name).suffix().compare(u"ani", Qt::CaseInsensitive) == 0 || bytes.startsWith("RIFF")) {
        return FromAni(bytes);
    }
    return FromCur(bytes);
}
