#pragma once

#include <QString>

#include <optional>

inline constexpr quint16 kDefaultTlsPort = 10553;

// A server entry "tls://host[:port]"; an IPv6 host is written in brackets.
struct TTlsEntry
{
    QString Host;
    quint16 Port = kDefaultTlsPort;

    // The name a trusted certificate is remembered under: "host:port", the host in lower case.
    QString Server() const;
};

bool IsTlsEntry(const QString& text);
// Empty for an entry that is not "tls://" or whose host or port does not parse.
std::optional<TTlsEntry> ParseTlsEntry(const QString& text);
