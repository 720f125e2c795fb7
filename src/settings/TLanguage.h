#pragma once

#include <QHash>
#include <QString>

// The texts of one language file (section "main"), looked up by key regardless of case.
class TLanguage
{
public:
    explicit TLanguage(QString folder);

    // `name` is the file name inside the language folder. A missing file or section gives an
    // empty table, silently.
    void Load(const QString& name);
    // Empty for a key the file lacks; cheap enough to call for every painted row.
    QString GetText(const QString& key) const;

private:
    QString FFolder;
    QHash<QString, QString> FTexts; // keyed by the case-folded key
};
