/*
 * Looks values up by section and key as text, then turns them into integers, lists or file names,
 * passing an unusable required value to Fail, which throws, and replacing an unusable optional one
 * with the caller's default.
 */
#include "TSkinIni.h"

#include "SkinInteger.h"
#include "TSkinError.h"

void TSkinIni::Fail(const QString& section, const QString& key, const QString& value, const QString& why)
{
    throw TSkinError(QStringLiteral("[%1] %2 = \"%3\": %4").arg(section, key, value, why));
}

QString TSkinIni::Text(const QString& section, const QString& key) const
{
    return FIni.ReadString(section, key);
}

QList<int> TSkinIni::IntegerList(const QString& section, const QString& key, int count) const
{
    const QString value = Text(section, key);
    const QStringList parts = value.split(u',');
    QList<int> numbers;
    for (int i = 0; i < count; ++i) {
        // With count 4 and "10,20", i reaches 2 and the error says 4 expected, 2 given.
        if (i >= parts.size())
            Fail(section, key, value, QStringLiteral("%1 integers expected, %2 given").arg(count).arg(i));
        const auto number = ParseSkinInteger(parts[i]);
        if (!number)
            Fail(section, key, value, QStringLiteral("value %1 is not an integer").arg(i + 1));
        numbers.append(*number);
    }
    return numbers;
}

int TSkinIni::IntegerOr(const QString& section, const QString& key, int defaultValue) const
{
    // Text that does not parse gives the default too, so a malformed number is not reported here.
    return ParseSkinInteger(Text(section, key)).value_or(defaultValue);
}

QString TSkinIni::FileName(const QString& section, const QString& key) const
{
    const QString value = Text(section, key);
    if (value.isEmpty())
        Fail(section, key, value, QStringLiteral("a file name is required"));
    return value;
}

QStringList TSkinIni::FontFiles() const
{
    QStringList files;
    for (const QString& key : FIni.ReadSection(QStringLiteral("Fonts"))) {
        const QString value = Text(QStringLiteral("Fonts"), key);
        // "a.ttf=Arial" gives "a.ttf"; a value without "=" is kept whole, and an empty one stays
        // in the list.
        files.append(value.section(u'=', 0, 0));
    }
    return files;
}
