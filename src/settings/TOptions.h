#pragma once

#include "TFontSpec.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>

#include <array>
#include <string_view>

// Every settings key: INI section, "|", INI key. Its position is the order of Values and of Save.
inline constexpr std::array<std::string_view, 34> kSettingsKeys = {
    "Main|Left",       "Main|Top",          "Main|Splitter",    "Chat|AddressServer", "Chat|NickName",
    "Chat|Avatar",     "Chat|SearchServer", "Chat|Language",    "Font|Basic",         "Font|Whisper",
    "Font|Think",      "Font|Shout",        "Font|Private",     "Font|Request",       "Font|System",
    "Events|Enter",    "Events|Exit",       "Events|Request",   "Events|Message",     "Events|Private",
    "Events|Link",     "Messages|EnterMsg", "Messages|ExitMsg", "Messages|Macro1",    "Messages|Macro2",
    "Messages|Macro3", "Messages|Macro4",   "Messages|Macro5",  "Messages|Macro6",    "Messages|Macro7",
    "Messages|Macro8", "Messages|Macro9",   "Messages|Macro10", "Skins|Skin",
};

// Keys the program added beside the fixed table. While the file lacks one its default stands, and it
// is written only once it was changed, so a settings file that never touched it stays as it came.
struct TExtraSettingsKey
{
    std::string_view Key;
    std::string_view Default;
};

inline constexpr std::array<TExtraSettingsKey, 2> kExtraSettingsKeys = {{
    {"Chat|HotKey", "Ctrl+C"}, // empty: no global hot key
    {"Events|Desktop", "1"},   // desktop notifications for private messages and requests
}};

// The user's settings, held in memory and kept in one INI file.
class TOptions
{
public:
    explicit TOptions(QString fileName);

    // A missing file or key reads as an empty text.
    void Load();
    // Reads the values from another file, such as the shipped one while the user's own cannot be
    // created; Save still writes to the store's own file.
    void Load(const QString& fileName);
    // Keeps every line of the file it does not own; throws TSettingsError "Unable to write to <file>".
    void Save();

    // 1..34, or -1; exact and case-sensitive. The extra keys have no index.
    static int IndexOfKey(const QString& key);
    QString GetValue(const QString& key) const;
    void SetValue(const QString& key, const QString& value);

    QStringList& Servers() { return FServers; }
    const QStringList& Servers() const { return FServers; }
    const QString& FileName() const { return FFileName; }
    // Certificates the user chose to trust although they did not verify, by server ("host:port"):
    // a SHA-256 fingerprint, or empty. Their section is written only once one was trusted.
    QString TrustedCertificate(const QString& server) const;
    void TrustCertificate(const QString& server, const QString& fingerprint);

    // Font string: face|colour|size|styles. Each field takes effect before the next is read, so a bad
    // colour or size throws TSettingsError after the face (and colour) are applied.
    static void FontFromString(const QString& text, TFontSpec& font);
    static void TextAttributesFromString(const QString& text, QTextCharFormat& attributes);
    static QString FontToString(const TFontSpec& font);

private:
    QString FFileName;
    std::array<QString, kSettingsKeys.size()> FValues;
    std::array<QString, kExtraSettingsKeys.size()> FExtraValues;
    std::array<bool, kExtraSettingsKeys.size()> FExtraChanged{};
    QStringList FServers;
    QMap<QString, QString> FCertificates;
    bool FCertificatesChanged = false;
};
