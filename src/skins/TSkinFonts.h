#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Fonts added to the program's font table, in the order added (the LoadedFonts list).
class TSkinFonts
{
public:
    using TMessage = std::function<void(const QString&)>;

    // Records path whether or not the font can be added; false when it could not.
    bool Add(const QString& path);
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
