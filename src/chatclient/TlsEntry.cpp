/*
 * Recognises and parses server entries, and builds the key for one. Parsing cuts off the scheme
 * and matches the rest from end to end, so a path after the host rejects the entry.
 */
#include "TlsEntry.h"

#include <QRegularExpression>

namespace {
const QString kScheme = QStringLiteral("tls://");
} // namespace

QString TTlsEntry::Server() const
{
    // Parsing drops the brackets, so a colon marks an IPv6 host: ::1 with port 443 gives
    // [::1]:443.
    const QString host = Host.contains(u':') ? u'[' + Host + u']' : Host;
    return host.toLower() + u':' + QString::number(Port);
}

bool IsTlsEntry(const QString& text)
{
    return text.startsWith(kScheme, Qt::CaseInsensitive);
}

std::optional<TTlsEntry> ParseTlsEntry(const QString& text)
{
    if (!IsTlsEntry(text))
        return {};
    // A name or IPv4 address, or an IPv6 address in brackets; then an optional port of 1 to 5 digits.
    static const QRegularExpression pattern(
        QStringLiteral("^(?:\\[([0-9A-Fa-f:.]+)\\]|([A-Za-z0-9._-]+))(?::([0-9]{1,5}))?$"));
    const QRegularExpressionMatch match = pattern.match(text.mid(kScheme.size()));
    if (!match.hasMatch())
        return {};
    TTlsEntry entry;
    entry.Host = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
    if (match.hasCaptured(3) && !match.captured(3).isEmpty()) {
        const uint port = match.captured(3).toUInt();
        // Five digits reach 99999, and the cast below would turn 65537 into port 1.
        if (port == 0 || port > 65535)
            return {};
        entry.Port = static_cast<quint16>(port);
    }
    return entry;
}
