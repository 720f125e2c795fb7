#pragma once

#include "TSkinArchive.h"

#include <QList>
#include <QString>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

// A package read on a worker thread while the window builds its controls. The progress reports are
// kept and handed over on the thread that takes the archive, so the splash still lights as it unpacks.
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

private:
    void Read();

    const QString FPath;
    std::mutex FMutex;
    std::condition_variable FChanged;
    QList<int> FPercents;
    bool FDone = false;
    std::optional<TSkinArchive> FArchive;
    std::exception_ptr FError;
    std::thread FWorker; // last: it starts once everything above exists
};
