/*
 * Reads one INI section into a hash under case-folded keys, which lookups fold the same way.
 */
#include "TLanguage.h"

#include "TIniFile.h"

namespace {

const QString kSection = QStringLiteral("main");

} // namespace

TLanguage::TLanguage(QString folder) : FFolder(std::move(folder)) {}

void TLanguage::Load(const QString& name)
{
    const TIniFile ini(FFolder + u'/' + name);
    QHash<QString, QString> texts;
    for (const QString& key : ini.ReadSection(kSection)) {
        const QString folded = key.toCaseFolded();
        // Of two keys that differ only in case, the first wins.
        if (texts.contains(folded))
            continue;
        const QString text = ini.ReadString(kSection, key);
        // "a=b" is stored as "a"; without a '=' indexOf gives -1, for which left returns the whole
        // text.
        texts.insert(folded, text.left(text.indexOf(u'=')));
    }
    FTexts = std::move(texts);
}

QString TLanguage::GetText(const QString& key) const
{
    return FTexts.value(key.toCaseFolded());
}
