#pragma once

#include "TIniFile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The grammar of "skin.ini" over the one INI reader: every typed value a skin gives. Required values
// throw TSkinError naming section, key and value; values with defaults never throw.
class TSkinIni
{
public:
    explicit TSkinIni(const QByteArray& bytes) : FIni(TIniFile::FromData(bytes)) {}

    QString Text(const QString& section, const QString& key) const;
    // The first count values of a comma-separated list; more are ignored, fewer fail.
    QList<int> IntegerList(const QString& section, const QString& key, int count) const;
    int IntegerOr(const QString& section, const QString& key, int defaultValue) const;
    // A Windows colour 0x00BBGGRR with a default.
    int ColorOr(const QString& section, const QString& key, int defaultValue) const
    {
        return IntegerOr(section, key, defaultValue);
    }
    // A required file name of the package; empty fails.
    QString FileName(const QString& section, const QString& key) const;
    // [Fonts]: the value of each key in file order, cut at a further "=".
    QStringList FontFiles() const;
    const TIniFile& Ini() const { return FIni; }

    [[noreturn]] static void Fail(const QString& section, const QString& key, const QString& value,
                                  const QString& why);

private:
    TIniFile FIni;
};
