/*
 * Packs named byte arrays into a new archive with libzip, replacing a file already at the path,
 * and reports failure through the result and the error text.
 */
#include "ZipWriter.h"

#include <QFile>

#include <zip.h>

namespace {

constexpr time_t kFixedTime = 946684800; // 2000-01-01

} // namespace

bool WriteZip(const QString& path, const QList<QPair<QString, QByteArray>>& entries, QString* error)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        *error = QStringLiteral("cannot create %1").arg(path);
        return false;
    }
    for (const auto& [name, bytes] : entries) {
        // The 0 leaves the bytes owned by the caller. libzip reads them only in zip_close, so
        // entries must stay unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        const zip_int64_t index = source ? zip_file_add(archive, name.toUtf8().constData(), source,
                                                        ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE)
                                         : -1;
        // A successful add takes over the source; after a failed one it must be freed here.
        if (index < 0) {
            zip_source_free(source);
            *error = QString::fromUtf8(zip_strerror(archive));
            zip_discard(archive);
            return false;
        }
        zip_file_set_mtime(archive, zip_uint64_t(index), kFixedTime, 0);
    }
    if (zip_close(archive) != 0) {
        *error = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        return false;
    }
    return true;
}
