/*
 * Records each font that Qt accepts as its path and the id Qt gave it, so that these fonts can be
 * taken out again.
 */
#include "TSkinFonts.h"

#include <QFontDatabase>

bool TSkinFonts::Add(const QString& path)
{
    const int id = QFontDatabase::addApplicationFont(path);
    // Qt answers -1 for a font it cannot load.
    if (id >= 0)
        FFonts.append({path, id});
    return id >= 0;
}

bool TSkinFonts::AddData(const QString& path, const QByteArray& bytes)
{
    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    if (id >= 0)
        FFonts.append({path, id});
    return id >= 0;
}

void TSkinFonts::RemoveLast()
{
    if (!FFonts.isEmpty())
        QFontDatabase::removeApplicationFont(FFonts.takeLast().Id);
}

void TSkinFonts::RemoveAll(const TMessage& showMessage)
{
    // Removal stands before the showMessage test, so fonts are removed even without a callback.
    for (const TFont& font : FFonts)
        if ((font.Id < 0 || !QFontDatabase::removeApplicationFont(font.Id)) && showMessage)
            showMessage(QStringLiteral("Ошибка выгрузки шрифта"));
    FFonts.clear();
}

QStringList TSkinFonts::Paths() const
{
    QStringList paths;
    for (const TFont& font : FFonts)
        paths.append(font.Path);
    return paths;
}
