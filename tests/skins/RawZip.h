#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>

// Builds ZIP archives byte by byte (stored entries), so tests control what real archivers may write and
// hostile ones may forge: raw name bytes, the UTF-8 flag, the system and attributes of an entry.
struct TRawEntry
{
    QByteArray Name;
    QByteArray Data;
    std::uint16_t Flags = 0; // bit 11: the name is UTF-8
    std::uint8_t System = 0; // 0 DOS, 3 Unix
    std::uint32_t ExternalAttributes = 0;
};

inline constexpr std::uint16_t kUtf8Flag = 0x0800;
inline constexpr std::uint8_t kUnix = 3;
inline constexpr std::uint32_t kUnixSymlink = 0120777u << 16;

QByteArray RawZip(const QList<TRawEntry>& entries);
