// The package reader over arbitrary archive bytes: every entry it keeps must have passed the safe-name
// and size rules, and what it keeps is then read the way applying a skin reads it.
//
// Mutated entry bytes rarely survive an archive's checksums, so an input that is no ZIP archive is
// taken as entries and packed into a stored archive with the right checksums, letting mutations reach
// skin.ini, the pictures and the cursors:
//   --entry skin.ini\n<bytes>\n--entry main.bmp\n<bytes>...
#include "FuzzCheck.h"
#include "FuzzGuiApp.h"
#include "SkinGeometry.h"
#include "TPictureDecoder.h"
#include "TSkinArchive.h"
#include "TSkinCursor.h"
#include "TSkinDescription.h"
#include "TSkinError.h"
#include "TSkinIni.h"

#include <QList>
#include <QPair>

#include <cstddef>
#include <cstdint>

namespace {
constexpr qsizetype kMaxPackedEntries = 64;

void ReadEntry(const QString& name, const QByteArray& bytes)
{
    const QString lower = name.toLower();
    if (lower.endsWith(u".cur") || lower.endsWith(u".ani")) {
        (void)TSkinCursor::FromFile(name, bytes);
    } else if (lower == u"skin.ini") {
        (void)TSkinIni(bytes).Text(QStringLiteral("main"), QStringLiteral("MainRegion"));
    } else if (TPictureDecoder::IsSupported(name)) {
        try {
            const QImage picture = TPictureDecoder::Picture(name, bytes);
            Check(qint64(picture.width()) * picture.height() <= TPictureDecoder::kMaxPixels);
        } catch (const TSkinError&) {
        }
    }
}

// A skin that passes fits the window it gives.
void CheckDescription(const TSkinArchive& archive)
{
    const TSkinDescription skin = TSkinDescription::Read(archive);
    if (!skin.Applies())
        return;
    const QRect window(QPoint(0, 0), skin.Form);
    Check(skin.Form.width() >= 1 && skin.Form.width() <= kMaxSkinSize);
    Check(skin.Form.height() >= 1 && skin.Form.height() <= kMaxSkinSize);
    Check(window.contains(skin.ChatArea) && window.contains(skin.MessageLine));
    for (const TSkinDescription::TButton& button : skin.Buttons)
        Check(window.contains(button.Place) && !button.Strip.isNull());
}

void Put16(QByteArray& out, quint32 value)
{
    out.append(char(value & 0xFF)).append(char((value >> 8) & 0xFF));
}

void Put32(QByteArray& out, quint32 value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

quint32 Crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Entry header fields shared by the local and the central header, from "version needed" on.
void PutEntryFields(QByteArray& out, const QByteArray& name, const QByteArray& data)
{
    Put16(out, 20);       // version needed
    Put16(out, 0);        // flags
    Put16(out, 0);        // stored
    Put32(out, 0x210000); // time and date
    Put32(out, Crc32(data));
    Put32(out, quint32(data.size()));
    Put32(out, quint32(data.size()));
    Put16(out, quint32(name.size()));
    Put16(out, 0); // extra field
}

QByteArray PackEntries(const QByteArray& input)
{
    const QByteArray marker = "--entry ";
    QList<QPair<QByteArray, QByteArray>> entries;
    qsizetype at = input.startsWith(marker) ? 0 : input.indexOf("\n" + marker);
    while (at >= 0 && entries.size() < kMaxPackedEntries) {
        const qsizetype nameStart = at + (input.at(at) == '\n' ? 1 : 0) + marker.size();
        const qsizetype nameEnd = input.indexOf('\n', nameStart);
        if (nameEnd < 0)
            break;
        const qsizetype next = input.indexOf("\n" + marker, nameEnd);
        const qsizetype dataEnd = next < 0 ? input.size() : next;
        entries.append(
            {input.mid(nameStart, nameEnd - nameStart), input.mid(nameEnd + 1, dataEnd - nameEnd - 1)});
        at = next;
    }
    QByteArray zip;
    QByteArray directory;
    for (const auto& [name, data] : entries) {
        const quint32 offset = quint32(zip.size());
        Put32(zip, 0x04034b50);
        PutEntryFields(zip, name, data);
        zip.append(name).append(data);
        Put32(directory, 0x02014b50);
        Put16(directory, 20); // made by
        PutEntryFields(directory, name, data);
        Put16(directory, 0); // comment
        Put16(directory, 0); // disk
        Put16(directory, 0); // internal attributes
        Put32(directory, 0); // external attributes
        Put32(directory, offset);
        directory.append(name);
    }
    const quint32 directoryOffset = quint32(zip.size());
    zip.append(directory);
    Put32(zip, 0x06054b50);
    Put16(zip, 0);
    Put16(zip, 0);
    Put16(zip, quint32(entries.size()));
    Put16(zip, quint32(entries.size()));
    Put32(zip, quint32(directory.size()));
    Put32(zip, directoryOffset);
    Put16(zip, 0);
    return zip;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    EnsureGuiApp();
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QByteArray zip = input.startsWith("PK") ? input : PackEntries(input);
    try {
        int lastPercent = -1;
        const TSkinArchive archive = TSkinArchive::FromData(zip, {}, [&](int percent) {
            Check(percent >= 0 && percent <= 100);
            lastPercent = percent;
        });
        Check(archive.TotalBytes() <= TSkinArchive::kMaxTotalBytes);
        Check(archive.EntryNames().size() <= TSkinArchive::kMaxEntries);
        for (const QString& name : archive.EntryNames()) {
            Check(TSkinArchive::IsBareName(name));
            Check(!name.isEmpty() && name != u"." && name != u"..");
            const QByteArray* bytes = archive.Find(name);
            Check(bytes != nullptr);
            ReadEntry(name, *bytes);
        }
        // Folder parts never name an entry, however the archive spelled it.
        Check(archive.Find(QStringLiteral("../skin.ini")) == nullptr);
        Check(archive.Find(QStringLiteral("/skin.ini")) == nullptr);
        Check(archive.Find(QStringLiteral("C:\\skin.ini")) == nullptr);
        CheckDescription(archive);
    } catch (const TSkinError& error) {
        Check(!error.Message().isEmpty());
    }
    return 0;
}
