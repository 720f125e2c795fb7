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

TIniName SplitKey(std::string_view key)
{
    return {QString::fromStdString(GetField(key, '|', 1)), QString::fromStdString(GetField(key, '|', 2))};
}

} // namespace

TOptions::TOptions(QString fileName) : FFileName(std::move(fileName)) {}

int TOptions::IndexOfKey(const QString& key)
{
    for (std::size_t i = 0; i < kSettingsKeys.size(); ++i) {
        if (key == QLatin1String(kSettingsKeys[i].data(), static_cast<qsizetype>(kSettingsKeys[i].size())))
            return static_cast<int>(i) + 1;
    }
    return -1;
}

QString TOptions::GetValue(const QString& key) const
{
    const int index = IndexOfKey(key);
    return index < 0 ? QString() : FValues[static_cast<std::size_t>(index - 1)];
}

void TOptions::SetValue(const QString& key, const QString& value)
{
    const int index = IndexOfKey(key);
    if (index > 0)
        FValues[static_cast<std::size_t>(index - 1)] = value;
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
    FServers = ini.ReadSection(kServerList);
}

void TOptions::Save()
{
    TIniFile ini(FFileName);
    for (std::size_t i = 0; i < kSettingsKeys.size(); ++i) {
        const TIniName name = SplitKey(kSettingsKeys[i]);
        ini.WriteString(name.Section, name.Key, FValues[i]);
    }
    ini.EraseSection(kServerList);
    for (const QString& server : FServers)
        ini.WriteString(kServerList, server, QString());
    ini.UpdateFile();
}
