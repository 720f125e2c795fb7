/*
 * Unpacks a zip package into byte arrays in memory, through a libzip that is loaded on first use.
 * Open and FromData differ only in how they obtain the zip_t; both then hand it to
 * TReader::ReadAll, which walks the entries by index and fills the result's private fields. An
 * entry's name is decoded, cut to its last path component and checked before its bytes are read,
 * and Find applies the same check and lower-casing to the name it is asked for. RequireLibZip must
 * come before any other call through the table, since it is what turns a failed load into a
 * TSkinError.
 */
#include "TSkinArchive.h"

#include "Cp866.h"
#include "TLateLibrary.h"
#include "TSkinError.h"

#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <memory>
#include <sys/stat.h>

namespace {

// libzip is opened at the first package rather than linked: with the crypto library it brings, it
// cost every start-up about 4 ms before main, and the first package is read on a worker anyway.
// clang-format off
#define QUILLO_ZIP_FUNCTIONS(X) \
    X(zip_discard) X(zip_error_fini) X(zip_error_init) X(zip_error_init_with_code) X(zip_error_strerror) \
    X(zip_fclose) X(zip_file_get_external_attributes) X(zip_file_strerror) X(zip_fopen_index) X(zip_fread) \
    X(zip_get_name) X(zip_get_num_entries) X(zip_open) X(zip_open_from_source) X(zip_source_buffer_create) \
    X(zip_source_free) X(zip_strerror)
// clang-format on

struct TLibZip
{
// decltype does not evaluate its operand, so each slot takes its exact type from zip.h without
// making the program link against libzip.
#define QUILLO_ZIP_SLOT(name) decltype(&::name) name = nullptr;
    QUILLO_ZIP_FUNCTIONS(QUILLO_ZIP_SLOT)
#undef QUILLO_ZIP_SLOT
    QString Error;
};

const TLibZip& LibZip()
{
    // Initialised once, even when several threads arrive together. A failed load is kept too:
    // later calls see the same Error and do not try again.
    static const TLibZip library = [] {
        TLateLibrary file(QUILLO_LIBZIP_SONAME);
        TLibZip zip;
// The name serves as slot and as symbol, so a function added to the list above is declared and
// bound with no further edit.
#define QUILLO_ZIP_BIND(name) zip.name = file.Function<decltype(&::name)>(#name);
        QUILLO_ZIP_FUNCTIONS(QUILLO_ZIP_BIND)
#undef QUILLO_ZIP_BIND
        zip.Error = QString::fromLocal8Bit(file.Error());
        return zip;
    }();
    return library;
}

const TLibZip& RequireLibZip()
{
    const TLibZip& zip = LibZip();
    if (!zip.Error.isEmpty())
        throw TSkinError(QStringLiteral("cannot read packages: %1").arg(zip.Error));
    return zip;
}

// Bytes asked of zip_fread at a time. The total is checked after each read, so unpacking goes at
// most one chunk past the limit.
constexpr zip_uint64_t kChunk = 64 * 1024;

struct TZipCloser
{
    void operator()(zip_t* archive) const { LibZip().zip_discard(archive); }
};
struct TFileCloser
{
    void operator()(zip_file_t* file) const { LibZip().zip_fclose(file); }
};
using TZip = std::unique_ptr<zip_t, TZipCloser>;
using TZipFile = std::unique_ptr<zip_file_t, TFileCloser>;

QString ErrorText(zip_error_t* error)
{
    return QString::fromUtf8(LibZip().zip_error_strerror(error));
}

// libzip's own guessing garbles Cyrillic names, so the raw bytes are decoded by the entry's flag: the
// strict reading leaves a flagged UTF-8 name as it is and converts anything else from code page 437.
QString EntryName(zip_t* archive, zip_uint64_t index)
{
    const char* raw = LibZip().zip_get_name(archive, index, ZIP_FL_ENC_RAW);
    const char* strict = LibZip().zip_get_name(archive, index, ZIP_FL_ENC_STRICT);
    // The empty name fails IsBareName later, so such an entry is counted as skipped.
    if (raw == nullptr)
        return {};
    const QByteArray rawBytes(raw);
    // An ASCII name is equal in both readings and goes through UTF-8 unchanged. An unflagged byte
    // 0x80 becomes "Ç" in the strict reading, so the two differ and it is decoded as the Cyrillic
    // "А".
    if (strict != nullptr && rawBytes == QByteArray(strict))
        return QString::fromUtf8(rawBytes);
    return FromCp866(rawBytes);
}

QString BareName(const QString& name)
{
    // Either separator counts, whichever comes last: "a/b\c.bmp" has them at 1 and 3 and gives
    // "c.bmp". With neither, both searches give -1 and the whole name stays. A folder entry such
    // as "gfx/" gives an empty name.
    const qsizetype cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    return name.mid(cut + 1);
}

bool IsSafeBareName(const QString& bare)
{
    if (bare.isEmpty() || bare == u"." || bare == u"..")
        return false;
    for (QChar c : bare)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

bool IsSymlink(zip_t* archive, zip_uint64_t index)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (LibZip().zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) != 0)
        return false;
    // Unix archivers keep the file mode in the upper 16 bits: attributes 0xA1FF0000 give mode
    // 0xA1FF, whose type bits 0xA000 are S_IFLNK.
    return opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

} // namespace

// Nested in TSkinArchive so that it can fill the private fields. It owns nothing, so the archive,
// the label and the result must outlive it.
struct TSkinArchive::TReader
{
    zip_t* Archive;
    const QString& Label;
    TSkinArchive& Into;

    // Counts the bytes actually delivered: the sizes in the headers are not to be trusted.
    QByteArray ReadEntry(zip_uint64_t index)
    {
        TZipFile file(LibZip().zip_fopen_index(Archive, index, 0));
        if (!file) {
            throw TSkinError(QStringLiteral("%1: cannot open an entry: %2")
                                 .arg(Label, QString::fromUtf8(LibZip().zip_strerror(Archive))));
        }
        QByteArray bytes;
        char buffer[kChunk];
        for (;;) {
            const zip_int64_t got = LibZip().zip_fread(file.get(), buffer, kChunk);
            if (got < 0) {
                throw TSkinError(QStringLiteral("%1: damaged entry: %2")
                                     .arg(Label, QString::fromUtf8(LibZip().zip_file_strerror(file.get()))));
            }
            if (got == 0)
                return bytes;
            // The total runs over the whole package, not one entry, and is tested before the chunk
            // is appended. Exactly 64 MiB passes; one byte more throws.
            Into.FTotalBytes += got;
            if (Into.FTotalBytes > kMaxTotalBytes)
                throw TSkinError(QStringLiteral("%1: unpacks to more than 64 MiB").arg(Label));
            bytes.append(buffer, got);
        }
    }

    void ReadAll(const TSelection& selection, const TProgress& progress)
    {
        // Counts everything in the directory, including folders and entries outside the selection.
        const zip_int64_t count = LibZip().zip_get_num_entries(Archive, 0);
        if (count > kMaxEntries)
            throw TSkinError(QStringLiteral("%1: holds more than 1000 entries").arg(Label));
        for (zip_int64_t i = 0; i < count; ++i) {
            ReadOne(zip_uint64_t(i), selection);
            // Three entries report 33, 66 and 100. An empty archive never enters the loop, so
            // count is not zero in the division.
            if (progress)
                progress(int((i + 1) * 100 / count));
        }
    }

    void ReadOne(zip_uint64_t index, const TSelection& selection)
    {
        const QString bare = BareName(EntryName(Archive, index));
        // Kept only under a name that a value of skin.ini can reach: no drive or stream colon either.
        if (!TSkinArchive::IsBareName(bare) || IsSymlink(Archive, index)) {
            // Refusal comes before the selection test, so the count also covers entries nobody
            // asked for.
            ++Into.FSkipped;
            return;
        }
        const QString key = bare.toLower();
        // The comparison is case-sensitive and key is already lower case, so a selection with
        // capitals would match nothing.
        if (!selection.isEmpty() && !selection.contains(key))
            return;
        // insert replaces the bytes of an earlier entry with the same key, while FEntryNames and
        // FTotalBytes take in both.
        Into.FEntries.insert(key, ReadEntry(index));
        Into.FEntryNames.append(bare);
    }
};

TSkinArchive TSkinArchive::Open(const QString& path, const TSelection& selection, const TProgress& progress)
{
    // libzip takes an empty file for a new, empty archive; a package it is not.
    if (QFileInfo(path).size() == 0)
        throw TSkinError(QStringLiteral("%1: not a readable package").arg(path));
    const TLibZip& lib = RequireLibZip();
    int code = 0;
    TZip archive(lib.zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!archive) {
        zip_error_t error;
        lib.zip_error_init_with_code(&error, code);
        // The text is copied into a QString before zip_error_fini releases what the error holds.
        const QString text = ErrorText(&error);
        lib.zip_error_fini(&error);
        throw TSkinError(QStringLiteral("%1: not a readable package: %2").arg(path, text));
    }
    TSkinArchive result;
    TReader{archive.get(), path, result}.ReadAll(selection, progress);
    return result;
}

TSkinArchive TSkinArchive::FromData(const QByteArray& zip, const TSelection& selection,
                                    const TProgress& progress)
{
    if (zip.isEmpty())
        throw TSkinError(QStringLiteral("not a readable package: no bytes"));
    const TLibZip& lib = RequireLibZip();
    zip_error_t error;
    lib.zip_error_init(&error);
    // The 0 leaves the buffer with the caller, and libzip reads from it without a copy. That holds
    // because all entries are read before this method returns.
    zip_source_t* source = lib.zip_source_buffer_create(zip.constData(), zip_uint64_t(zip.size()), 0, &error);
    zip_t* opened = source ? lib.zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    if (opened == nullptr) {
        const QString text = ErrorText(&error);
        lib.zip_error_fini(&error);
        // A failed zip_open_from_source leaves the source with the caller. After a successful one
        // the archive owns it, and zip_discard releases it.
        if (source)
            lib.zip_source_free(source);
        throw TSkinError(QStringLiteral("not a readable package: %1").arg(text));
    }
    lib.zip_error_fini(&error);
    TZip archive(opened);
    TSkinArchive result;
    const QString label = QStringLiteral("package");
    TReader{archive.get(), label, result}.ReadAll(selection, progress);
    return result;
}

bool TSkinArchive::IsBareName(const QString& name)
{
    // The separator tests matter for names passed to Find, as entry names are already cut. The
    // colon refuses values such as "C:wall.bmp".
    return IsSafeBareName(name) && !name.contains(u'/') && !name.contains(u'\\') && !name.contains(u':');
}

const QByteArray* TSkinArchive::Find(const QString& name) const
{
    if (!IsBareName(name))
        return nullptr;
    // The returned pointer leads into FEntries, so it is good only while this archive lives and is
    // not changed.
    const auto found = FEntries.constFind(name.toLower());
    return found == FEntries.cend() ? nullptr : &found.value();
}
