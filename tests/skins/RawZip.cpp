/*
 * Builds a ZIP archive in memory: for each entry a local header with its data, then the central
 * directory, then the end record. Two streams are filled side by side, one for the archive and one
 * for the directory, which is appended once all entries are out.
 */
#include "RawZip.h"

#include <QDataStream>
#include <QIODevice>

#include <zlib.h>

QByteArray RawZip(const QList<TRawEntry>& entries)
{
    QByteArray zip;
    QByteArray central;
    QDataStream out(&zip, QIODevice::WriteOnly);
    QDataStream dir(&central, QIODevice::WriteOnly);
    // ZIP numbers are little-endian, while QDataStream writes big-endian unless told otherwise.
    out.setByteOrder(QDataStream::LittleEndian);
    dir.setByteOrder(QDataStream::LittleEndian);
    for (const TRawEntry& e : entries) {
        const auto crc =
            quint32(crc32(0, reinterpret_cast<const Bytef*>(e.Data.constData()), uInt(e.Data.size())));
        // Taken before the header is written, because the directory has to point at its first
        // byte.
        const auto offset = quint32(zip.size());
        out << quint32(0x04034b50) << quint16(20) << e.Flags << quint16(0) << quint16(0) << quint16(0x2821)
            << crc << quint32(e.Data.size()) << quint32(e.Data.size()) << quint16(e.Name.size())
            << quint16(0);
        // The stream operator for QByteArray would put a length in front; the raw call writes the
        // bytes alone.
        out.writeRawData(e.Name.constData(), int(e.Name.size()));
        out.writeRawData(e.Data.constData(), int(e.Data.size()));
        // The system goes into the high byte of the version field: Unix, 3, gives 0x0314. Both
        // sizes are equal because the data is stored uncompressed.
        dir << quint32(0x02014b50) << quint16((e.System << 8) | 20) << quint16(20) << e.Flags << quint16(0)
            << quint16(0) << quint16(0x2821) << crc << quint32(e.Data.size()) << quint32(e.Data.size())
            << quint16(e.Name.size()) << quint16(0) << quint16(0) << quint16(0) << quint16(0)
            << e.ExternalAttributes << offset;
        dir.writeRawData(e.Name.constData(), int(e.Name.size()));
    }
    const auto centralOffset = quint32(zip.size());
    out.writeRawData(central.constData(), int(central.size()));
    out << quint32(0x06054b50) << quint16(0) << quint16(0) << quint16(entries.size())
        << quint16(entries.size()) << quint32(central.size()) << centralOffset << quint16(0);
    return zip;
}
