/*
 * Checks the shipped language files against the table of keys in kLanguageKeys, and the Russian
 * file's encoding. Each text is read twice, through TLanguage and through TIniFile, and the two
 * must agree.
 */
#include "Cp1251Text.h"
#include "LanguageKeys.h"
#include "Printers.h"
#include "TIniFile.h"
#include "TLanguage.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QString Text(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

TEST(LanguageFilesTest, EveryShippedFileHoldsEveryKeyTheProgramLooksUp)
{
    for (const char* name : {"English.lng", "Russian.lng"}) {
        SCOPED_TRACE(name);
        const QString path = QStringLiteral(QUILLO_LANGUAGE_DIR "/") + name;
        ASSERT_TRUE(QFile::exists(path));
        TLanguage language(QStringLiteral(QUILLO_LANGUAGE_DIR));
        language.Load(name);
        const TIniFile ini(path);
        for (const TLanguageKey& entry : kLanguageKeys) {
            const QString key = Text(entry.Key);
            SCOPED_TRACE(entry.Key);
            const QString text = language.GetText(key);
            EXPECT_FALSE(text.isEmpty());
            // Equal only when nothing was cut at an '=' and the line is in the section main.
            EXPECT_EQ(text, ini.ReadString("main", key));
            // Placeholders are listed in one string, parted by blanks; an entry with none skips
            // the loop.
            for (const QString& placeholder : Text(entry.Placeholders).split(u' ', Qt::SkipEmptyParts))
                EXPECT_TRUE(text.contains(placeholder)) << placeholder.toStdString();
        }
    }
}

TEST(LanguageFilesTest, RussianFileIsCp1251)
{
    QFile file(QStringLiteral(QUILLO_LANGUAGE_DIR "/Russian.lng"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Looks for the encoded bytes of one known line, since the same words saved as UTF-8 would
    // have different bytes.
    EXPECT_TRUE(bytes.contains(ToCp1251(QStringLiteral("but_quit=Выход")).c_str()));
}

} // namespace
