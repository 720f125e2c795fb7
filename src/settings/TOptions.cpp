/*
 * Holds settings in arrays that run parallel to the key tables, so position i means the same
 * setting in a table, in its values and in the loops of Load and Save. Callers look values up by
 * the full "section|key" text, which SplitKey takes apart when the INI file is read or written.
 * Changes stay in memory until Save, and change flags decide whether the extra values and the
 * certificates are written at all.
 */
#include "TOptions.h"

#include "Codec.h"
#include "TIniFile.h"

namespace {

struct TIniName
{
    QString Section;
    QString Key;
};

const QString kServerList = QStringLiteral("ServerList");
const QString kCertificates = QStringLiteral("Certificates");

// Fields count from 1: "Chat|NickName" gives section "Chat" and key "NickName".
TIniName SplitKey(std::string_view key)
{
    return {QString::fromStdString(GetField(key, '|', 1)), QString::fromStdString(GetField(key, '|', 2))};
}

QString Text(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

int IndexOfExtraKey(const QString& key)
{
    for (std::size_t i = 0; i < kExtraSettingsKeys.size(); ++i)
        if (key == Text(kExtraSettingsKeys[i].Key))
            return static_cast<int>(i);
    return -1;
}

} // namespace

// The defaults are set here so that GetValue can answer for the extra keys before any Load; the
// fixed values start empty.
TOptions::TOptions(QString fileName) : FFileName(std::move(fileName))
{
    for (std::size_t i = 0; i < kExtraSettingsKeys.size(); ++i)
        FExtraValues[i] = Text(kExtraSettingsKeys[i].Default);
}

int TOptions::IndexOfKey(const QString& key)
{
    for (std::size_t i = 0; i < kSettingsKeys.size(); ++i)
        if (key == QLatin1String(kSettingsKeys[i].data(), static_cast<qsizetype>(kSettingsKeys[i].size())))
            return static_cast<int>(i) + 1;
    return -1;
}

// An index is one more than the array position, so "Main|Left" has index 1 and sits in FValues[0].
// An unknown key gives an empty string.
QString TOptions::GetValue(const QString& key) const
{
    const int index = IndexOfKey(key);
    if (index > 0)
        return FValues[static_cast<std::size_t>(index - 1)];
    const int extra = IndexOfExtraKey(key);
    return extra < 0 ? QString() : FExtraValues[static_cast<std::size_t>(extra)];
}

void TOptions::SetValue(const QString& key, const QString& value)
{
    const int index = IndexOfKey(key);
    if (index > 0)
        FValues[static_cast<std::size_t>(index - 1)] = value;
    const int extra = IndexOfExtraKey(key);
    // An equal value leaves the flag alone, so storing the default again does not put the key into
    // the file.
    if (extra >= 0 && FExtraValues[static_cast<std::size_t>(extra)] != value) {
        FExtraValues[static_cast<std::size_t>(extra)] = value;
        FExtraChanged[static_cast<std::size_t>(extra)] = true;
    }
}

void TOptions::Load()
{
    Load(FFileName);
}

void TOptions::Load(const QString& fileName)
{
    const TIniFile ini(fileName);
    for (std::size_t i = 0; i < kSettingsKeys.size(); ++i) {
        const TIniName name = SplitKey(kSettingsKeys[i]);
        FValues[i] = ini.ReadString(name.Section, name.Key);
    }
    for (std::size_t i = 0; i < kExtraSettingsKeys.size(); ++i) {
        const TIniName name = SplitKey(kExtraSettingsKeys[i].Key);
        FExtraValues[i] = ini.ReadString(name.Section, name.Key, Text(kExtraSettingsKeys[i].Default));
        FExtraChanged[i] = false;
    }
    FServers = ini.ReadSection(kServerList);
    // Cleared first so that entries from an earlier Load do not survive.
    FCertificates.clear();
    for (const QString& server : ini.ReadSection(kCertificates))
        FCertificates.insert(server.toLower(), ini.ReadString(kCertificates, server));
    FCertificatesChanged = false;
}

void TOptions::Save()
{
    TIniFile ini(FFileName);
    for (std::size_t i = 0; i < kSettingsKeys.size(); ++i) {
        const TIniName name = SplitKey(kSettingsKeys[i]);
        ini.WriteString(name.Section, name.Key, FValues[i]);
    }
    for (std::size_t i = 0; i < kExtraSettingsKeys.size(); ++i) {
        const TIniName name = SplitKey(kExtraSettingsKeys[i].Key);
        if (FExtraChanged[i])
            ini.WriteString(name.Section, name.Key, FExtraValues[i]);
    }
    // Server names are the INI keys, with empty values. The section is erased first, or a server
    // removed from the list would stay in the file.
    ini.EraseSection(kServerList);
    for (const QString& server : FServers)
        ini.WriteString(kServerList, server, QString());
    // Unlike the server list, this section is not erased: entries are only added or overwritten.
    if (FCertificatesChanged)
        for (auto it = FCertificates.cbegin(); it != FCertificates.cend(); ++it)
            ini.WriteString(kCertificates, it.key(), it.value());
    ini.UpdateFile();
}

QString TOptions::TrustedCertificate(const QString& server) const
{
    return FCertificates.value(server.toLower());
}

void TOptions::TrustCertificate(const QString& server, const QString& fingerprint)
{
    FCertificates.insert(server.toLower(), fingerprint);
    FCertificatesChanged = true;
}
