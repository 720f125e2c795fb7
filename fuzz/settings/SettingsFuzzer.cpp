// The INI reader as the settings store and the language table use it, over arbitrary file bytes.
#include "FuzzCheck.h"
#include "TIniFile.h"
#include "TLanguage.h"
#include "TOptions.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir folder;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    TIniFile ini = TIniFile::FromData(bytes);
    for (const QString& section : ini.Sections())
        for (const QString& key : ini.ReadSection(section))
            Check(ini.ReadString(section, key).size() <= TIniFile::kMaxValueLength);
    ini.WriteString(QStringLiteral("Chat"), QStringLiteral("NickName"), QStringLiteral("a\r\nb"));
    ini.EraseSection(QStringLiteral("ServerList"));
    // What was written must read back as one value: a line break must never make extra keys.
    const TIniFile reread = TIniFile::FromData(ini.ToData());
    Check(!reread.ReadString(QStringLiteral("Chat"), QStringLiteral("NickName")).contains(u'\n'));

    const QString fileName = folder.filePath(QStringLiteral("fuzz.ini"));
    QFile file(fileName);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(bytes);
        file.close();
    }
    TLanguage language(folder.path());
    language.Load(QStringLiteral("fuzz.ini"));
    (void)language.GetText(QStringLiteral("btn_connect"));
    TOptions options(fileName);
    options.Load();
    (void)options.GetValue(QStringLiteral("Chat|NickName"));
    return 0;
}
