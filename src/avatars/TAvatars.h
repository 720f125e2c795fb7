#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

class QPainter;

inline constexpr int kAvatarSize = 38;

// The avatar pictures, loaded once from the GIFs of one folder. Image i belongs to name i; names may
// repeat, and lookups, which ignore letter case, find the first.
class TAvatars
{
public:
    explicit TAvatars(const QString& folder);

    // 38 by 38 cells; transparent pixels have alpha 0, as does whatever a smaller picture leaves bare.
    const QList<QImage>& Images() const { return FImages; }
    const QStringList& Names() const { return FNames; }

    // Transparent pixels show white; an unknown name draws nothing.
    void Draw(QPainter& canvas, int x, int y, const QString& name) const;
    // The avatar on white, or null for an unknown name; valid until the next call.
    const QImage* GetPicture(const QString& name);
    // -1 for an unknown name.
    int IndexOf(const QString& name) const;

private:
    void AddFile(const QString& path, const QString& fileName);

    QList<QImage> FImages;
    QStringList FNames;
    QHash<QString, int> FFirstIndex;
    QImage WorkPicture;
};
