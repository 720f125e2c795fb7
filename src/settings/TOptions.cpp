#include "TOptions.h"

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

// Placeholders until the INI reader lands.
void TOptions::Load() {}
void TOptions::Save() {}
