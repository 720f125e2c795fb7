/*
 * Runs ParseTlsEntry over a table of entries, checking that the accepted ones split into host and
 * port and the others give no value. The rows fix the default port 10553, the port range 1 to
 * 65535 and the brackets an IPv6 address needs.
 */
#include "TlsEntry.h"

#include <gtest/gtest.h>

namespace {
struct TEntryCase
{
    const char* Text;
    bool Valid;
    const char* Host;
    quint16 Port;
    // Lower-cased and always with a port, unlike Host, which keeps its case: "Chat.Example.org"
    // gives "chat.example.org:443". IPv6 gets its brackets back.
    const char* Server;
};

TEST(TlsEntryTest, EntriesParse)
{
    const TEntryCase cases[] = {
        {"tls://chat.example.org", true, "chat.example.org", 10553, "chat.example.org:10553"},
        {"TLS://Chat.Example.org:443", true, "Chat.Example.org", 443, "chat.example.org:443"},
        {"tls://10.0.0.1:65535", true, "10.0.0.1", 65535, "10.0.0.1:65535"},
        {"tls://[::1]:7000", true, "::1", 7000, "[::1]:7000"},
        {"tls://[::1]", true, "::1", 10553, "[::1]:10553"},
        {"tls://", false, "", 0, ""},
        {"tls://host:0", false, "", 0, ""},
        {"tls://host:65536", false, "", 0, ""},
        {"tls://host:", false, "", 0, ""},
        {"tls://::1", false, "", 0, ""},
        {"tls://host/path", false, "", 0, ""},
        {"tls:// host", false, "", 0, ""},
        {"10.0.0.1", false, "", 0, ""},
        {"tcp://10.0.0.1", false, "", 0, ""},
    };
    for (const TEntryCase& c : cases) {
        SCOPED_TRACE(c.Text);
        const std::optional<TTlsEntry> entry = ParseTlsEntry(QString::fromLatin1(c.Text));
        ASSERT_EQ(entry.has_value(), c.Valid);
        if (!entry)
            continue;
        EXPECT_EQ(entry->Host.toStdString(), c.Host);
        EXPECT_EQ(entry->Port, c.Port);
        EXPECT_EQ(entry->Server().toStdString(), c.Server);
    }
}
} // namespace
