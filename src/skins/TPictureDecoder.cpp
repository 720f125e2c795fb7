/*
 * Turns the bytes of a packaged picture into a QImage. Picture picks the path by extension:
 * bitmaps are copied straight from memory where possible and otherwise go through Qt's reader, as
 * icons, JPEGs and GIFs do, while metafiles become SVG first and are then rendered. Failures
 * surface as a TSkinError carrying the picture's name, except in PlainBitmap, whose null image
 * sends Bitmap on to Qt. Between calls only Qt's process-wide allocation limit and the converter
 * function, looked up once, persist.
 */
#include "TPictureDecoder.h"

#include "TLateLibrary.h"
#include "TSkinError.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <emf2svg.h>

namespace {

constexpr int kConverterTimeoutMs = 10000;

QString Extension(const QString& name)
{
    return QFileInfo(name).suffix().toLower();
}

// Qt reads a limit of 0 as no limit, so 0 is lowered too; a stricter limit already set stays in
// force.
void LimitAllocations()
{
    const int current = QImageReader::allocationLimit();
    if (current == 0 || current > TPictureDecoder::kAllocationLimitMb)
        QImageReader::setAllocationLimit(TPictureDecoder::kAllocationLimitMb);
}

quint32 Le32(const uchar* at)
{
    // Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return quint32(at[0]) | quint32(at[1]) << 8 | quint32(at[2]) << 16 | quint32(at[3]) << 24;
}

quint16 Le16(const uchar* at)
{
    return quint16(at[0] | at[1] << 8);
}

using TEmf2Svg = decltype(&emf2svg);

// Few skins carry metafiles; loading the converter and its libraries with the program would cost
// every start-up several milliseconds.
TEmf2Svg Emf2SvgFunction()
{
    // The lookup runs on the first call only, and a null result is kept as well, so a missing
    // converter is not searched for again.
    static const TEmf2Svg function = TLateLibrary(QUILLO_EMF2SVG_SONAME).Function<TEmf2Svg>("emf2svg");
    return function;
}

// The metafile converter trusts every size and offset in the file it is given, and reads past
// the buffer on a record or header that claims more than the file holds: only a file whose
// records lie within it, the first a header whose description lies within that header, goes in.
std::uint32_t Dword(const QByteArray& bytes, qsizetype at)
{
    // Does no bounds check; the caller ensures that four bytes exist at this offset.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// Hops from record to record by declared size and succeeds only when the last one ends exactly at
// the end of the data.
bool EmfRecordsFit(const QByteArray& bytes)
{
    constexpr std::uint32_t kHeader = 1;
    constexpr std::uint32_t kMinHeaderSize = 88;
    const qsizetype total = bytes.size();
    // The length test comes first because the reads below reach byte 67.
    if (total < kMinHeaderSize || Dword(bytes, 0) != kHeader)
        return false;
    const std::uint64_t headerSize = Dword(bytes, 4);
    const std::uint64_t descriptionChars = Dword(bytes, 60);
    const std::uint64_t descriptionAt = Dword(bytes, 64);
    if (headerSize < kMinHeaderSize || headerSize > std::uint64_t(total))
        return false;
    // Two bytes per character, summed in 64 bits so a huge count cannot wrap. With a 108-byte
    // header and the text at 88, 10 characters end at 108 and pass; 11 end at 110 and are refused.
    // With no characters the offset is ignored.
    if (descriptionChars > 0 &&
        (descriptionAt < kMinHeaderSize || descriptionAt + 2 * descriptionChars > headerSize))
        return false;
    for (qsizetype at = 0; at < total;) {
        if (total - at < 8)
            return false;
        const std::uint64_t size = Dword(bytes, at + 4);
        // The minimum of 8 also keeps the walk moving, since a size of 0 would loop forever. With
        // 12 bytes left, a record of 12 fits and one of 16 is refused.
        if (size < 8 || size % 4 != 0 || size > std::uint64_t(total - at))
            return false;
        at += qsizetype(size);
    }
    return true;
}
} // namespace

bool TPictureDecoder::IsSupported(const QString& name)
{
    // These are the extensions Picture has a branch for; the two must change together.
    static const QStringList kExtensions = {"bmp", "ico", "wmf", "emf", "jpg", "jpeg", "gif"};
    return kExtensions.contains(Extension(name));
}

void TPictureDecoder::CheckSize(const QString& name, QSize size)
{
    if (!size.isValid() || size.isEmpty())
        throw TSkinError(QStringLiteral("%1: not a readable picture").arg(name));
    // Both limits are inclusive: 16384 by 1024 is exactly kMaxPixels and passes, 16384 by 1025
    // does not.
    if (size.width() > kMaxSide || size.height() > kMaxSide ||
        qint64(size.width()) * size.height() > kMaxPixels) {
        throw TSkinError(QStringLiteral("%1: picture of %2 by %3 pixels is too large")
                             .arg(name)
                             .arg(size.width())
                             .arg(size.height()));
    }
}

QImage TPictureDecoder::Raster(const QString& name, const QByteArray& bytes, const char* format)
{
    LimitAllocations();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // With both kinds of detection off, only the named format is tried, so a GIF named .jpg fails.
    reader.setDecideFormatFromContent(false);
    reader.setAutoDetectImageFormat(false);
    CheckSize(name, reader.size());
    QImage image = reader.read();
    if (image.isNull())
        throw TSkinError(QStringLiteral("%1: cannot decode: %2").arg(name, reader.errorString()));
    // The decoded image is measured again, as it need not match the size announced beforehand.
    CheckSize(name, image.size());
    return image;
}

// The skins' big pictures are plain 24-bit bitmaps; Qt's reader takes them line by line through a
// device and costs several milliseconds of start-up. This gives the same RGB32 pixels straight from
// memory; anything else (other depths, compression, other headers, short data) is left to Qt.
QImage TPictureDecoder::PlainBitmap(const QByteArray& bytes)
{
    constexpr qsizetype kFileHeader = 14;
    constexpr quint32 kInfoHeader = 40;
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    if (bytes.size() < kFileHeader + kInfoHeader || data[0] != 'B' || data[1] != 'M')
        return {};
    const uchar* info = data + kFileHeader;
    const qint32 width = qint32(Le32(info + 4));
    const qint32 height = qint32(Le32(info + 8));
    // A negative height marks rows stored top to bottom. INT32_MIN is refused because it cannot be
    // negated in the next step.
    if (Le32(info) != kInfoHeader || Le16(info + 12) != 1 || Le16(info + 14) != 24 || Le32(info + 16) != 0 ||
        width <= 0 || height == 0 || height == INT32_MIN || width > kMaxSide)
        return {};
    const int rows = height < 0 ? -height : height;
    if (rows > kMaxSide || qint64(width) * rows > kMaxPixels)
        return {};
    // Stored rows are padded to a multiple of 4 bytes: width 5 needs 15 bytes and takes 16.
    const qint64 stride = (qint64(width) * 3 + 3) & ~qint64(3);
    const qint64 offset = Le32(data + 10);
    if (offset < kFileHeader + kInfoHeader || offset + stride * rows > bytes.size())
        return {};
    QImage image(width, rows, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    for (int y = 0; y < rows; ++y) {
        // Bottom-up files hold the last row first: with 3 rows, y = 0 reads stored row 2.
        const uchar* in = data + offset + stride * (height < 0 ? y : rows - 1 - y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x, in += 3)
            out[x] = qRgb(in[2], in[1], in[0]);
    }
    return image;
}

QImage TPictureDecoder::Bitmap(const QString& name, const QByteArray& bytes)
{
    QImage plain = PlainBitmap(bytes);
    // A bitmap refused for its size or damage also comes back null, and Raster then raises the
    // error with the name.
    return plain.isNull() ? Raster(name, bytes, "bmp") : plain;
}

QImage TPictureDecoder::Picture(const QString& name, const QByteArray& bytes)
{
    const QString extension = Extension(name);
    if (extension == u"bmp")
        return Bitmap(name, bytes);
    if (extension == u"ico")
        return Raster(name, bytes, "ico");
    if (extension == u"jpg" || extension == u"jpeg")
        return Raster(name, bytes, "jpeg");
    if (extension == u"gif")
        return Raster(name, bytes, "gif");
    if (extension == u"wmf")
        return Svg(name, WmfToSvg(name, bytes));
    if (extension == u"emf")
        return Svg(name, EmfToSvg(name, bytes));
    throw TSkinError(QStringLiteral("%1: unsupported picture type").arg(name));
}

// Through Qt's SVG image plugin, which loads the SVG library only when a metafile comes.
QImage TPictureDecoder::Svg(const QString& name, const QByteArray& svg)
{
    LimitAllocations();
    QBuffer buffer;
    buffer.setData(svg);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "svg");
    reader.setDecideFormatFromContent(false);
    reader.setAutoDetectImageFormat(false);
    reader.setBackgroundColor(Qt::transparent);
    if (!reader.canRead())
        throw TSkinError(QStringLiteral("%1: cannot convert the metafile").arg(name));
    CheckSize(name, reader.size());
    QImage image = reader.read();
    if (image.isNull())
        throw TSkinError(QStringLiteral("%1: cannot convert the metafile").arg(name));
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// libwmf ships its converter as a program; it runs on a copy in a private scratch folder.
QByteArray TPictureDecoder::WmfToSvg(const QString& name, const QByteArray& bytes)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("wmf2svg"));
    // The folder and both files vanish when this goes out of scope, on a throw too, so the result
    // is read into memory before returning.
    QTemporaryDir scratch;
    if (program.isEmpty() || !scratch.isValid())
        throw TSkinError(QStringLiteral("%1: no metafile converter").arg(name));
    const QString input = scratch.filePath(QStringLiteral("in.wmf"));
    const QString output = scratch.filePath(QStringLiteral("out.svg"));
    QFile file(input);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw TSkinError(QStringLiteral("%1: cannot write the scratch copy").arg(name));
    // Closing flushes buffered bytes, so the converter sees the whole file.
    file.close();
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, {QStringLiteral("-o"), output, input});
    // A converter that cannot start also ends here, since the wait then returns false.
    if (!process.waitForFinished(kConverterTimeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        process.kill();
        // Waits for the killed process to end before the scratch folder is removed.
        process.waitForFinished();
        throw TSkinError(QStringLiteral("%1: cannot convert the metafile").arg(name));
    }
    QFile svg(output);
    if (!svg.open(QIODevice::ReadOnly))
        throw TSkinError(QStringLiteral("%1: cannot convert the metafile").arg(name));
    return svg.readAll();
}

QByteArray TPictureDecoder::EmfToSvg(const QString& name, const QByteArray& bytes)
{
    generatorOptions options{};
    options.svgDelimiter = true;
    options.emfplus = true;
    // Starts null so that the free below is harmless if the converter sets nothing.
    char* out = nullptr;
    size_t length = 0;
    const TEmf2Svg convert = Emf2SvgFunction();
    if (!convert)
        throw TSkinError(QStringLiteral("%1: no metafile converter").arg(name));
    // Must stay ahead of the convert call, which relies on this check.
    if (!EmfRecordsFit(bytes))
        throw TSkinError(QStringLiteral("%1: cannot convert the metafile").arg(name));
    QByteArray copy = bytes; // the library takes a writable buffer
    const int ok = convert(copy.data(), size_t(copy.size()), &out, &length, &options);
    // The output is copied before its buffer is freed.
    QByteArray svg = ok && out ? QByteArray(out, qsizetype(length)) : QByteArray();
    std::free(out);
    if (svg.isEmpty())
        throw TSkinError(QStringLiteral("%1: cannot convert the metafile").arg(name));
    return svg;
}
