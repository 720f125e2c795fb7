// The package reader over arbitrary archive bytes: every entry it keeps must have passed the safe-name
// and size rules, and what it keeps is then read the way applying a skin reads it.
#include "FuzzCheck.h"
#include "FuzzGuiApp.h"
#include "TPictureDecoder.h"
#include "TSkinArchive.h"
#include "TSkinCursor.h"
#include "TSkinError.h"
#include "TSkinIni.h"

#include <cstddef>
#include <cstdint>

namespace {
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
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    EnsureGuiApp();
    const QByteArray zip(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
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
    } catch (const TSkinError& error) {
        Check(!error.Message().isEmpty());
    }
    return 0;
}
