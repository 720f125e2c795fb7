#pragma once

#include "TSkinArchive.h"
#include "TSkinCursor.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

// The bitmaps and cursors of a package, decoded ahead by lower-case bare name. What failed is
// missing, so that reading it again in its place reports the error as before.
struct TDecodedPictures
{
    QHash<QString, QImage> Bitmaps;
    QHash<QString, TSkinCursor> Cursors;
};

// A package read, and its pictures decoded, on a worker thread while the window builds its controls. The
// progress reports are kept and handed over on the thread that takes the archive, so the splash still lights
// as it unpacks.
class TSkinPrefetch
{
public:
    explicit TSkinPrefetch(QString path);
    ~TSkinPrefetch();
    TSkinPrefetch(const TSkinPrefetch&) = delete;
    TSkinPrefetch& operator=(const TSkinPrefetch&) = delete;

    const QString& Path() const { return FPath; }
    // Once only: waits for the archive, giving progress the newest report whenever some have
    // arrived; rethrows the reader's error.
    TSkinArchive Take(const TSkinArchive::TProgress& progress);
    // After Take.
    TDecodedPictures TakePictures() { return std::move(FPictures); }

private:
    void Read();

    const QString FPath;
    std::mutex FMutex;
    std::condition_variable FChanged;
    QList<int> FPercents;
    bool FDone = false;
    std::optional<TSkinArchive> FArchive;
    TDecodedPictures FPictures;
    std::exception_ptr FError;
    std::thread FWorker; // last: it starts once everything above exists
};
