#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <future>

class QPainter;

inline constexpr int kAvatarSize = 38;

// The avatar pictures, loaded once from the GIFs of one folder. Image i belongs to name i; names may
// repeat, and lookups, which ignore letter case, find the first. The folder is listed on creation and
// decoded on a worker thread meanwhile, which the first lookup waits for: start-up needs no avatar.
class TAvatars
{
public:
    explicit TAvatars(const QString& folder);
    // The worker writes into this object.
    TAvatars(const TAvatars&) = delete;
    TAvatars& operator=(const TAvatars&) = delete;

    // 38 by 38 cells; transparent pixels have alpha 0, as does whatever a smaller picture leaves bare.
    const QList<QImage>& Images() const;
    const QStringList& Names() const;

    // Transparent pixels show white; an unknown name draws nothing.
    void Draw(QPainter& canvas, int x, int y, const QString& name) const;
    // The avatar on white, or null for an unknown name; valid until the next call.
    const QImage* GetPicture(const QString& name);
    // -1 for an unknown name.
    int IndexOf(const QString& name) const;

private:
    void AddFile(const QString& path, const QString& fileName);
    void WaitLoaded() const;

    QList<QImage> FImages;
    QStringList FNames;
    QHash<QString, int> FFirstIndex;
    QImage WorkPicture;
    // Last, so that it is joined before the lists it fills go.
    mutable std::future<void> FLoading;
};
