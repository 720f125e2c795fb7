#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Fonts added to the program's font table, in the order added (the LoadedFonts list).
class TSkinFonts
{
public:
    using TMessage = std::function<void(const QString&)>;

    // Adds the font file at path; a file that does not load is not recorded.
    bool Add(const QString& path);
    // Adds the font held in bytes and records it under path, where the caller writes its file only
    // once it loaded; false, and nothing recorded, when it does not load.
    bool AddData(const QString& path, const QByteArray& bytes);
    // Takes back the font added last, whose file could not be written after all.
    void RemoveLast();
    // Removes every recorded font, reporting each that cannot be removed, and forgets them all.
    void RemoveAll(const TMessage& showMessage);
    QStringList Paths() const;
    bool IsEmpty() const { return FFonts.isEmpty(); }

private:
    struct TFont
    {
        QString Path;
        int Id = -1;
    };
    QList<TFont> FFonts;
};
