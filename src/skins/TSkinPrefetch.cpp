#include "TSkinPrefetch.h"

#include <utility>

TSkinPrefetch::TSkinPrefetch(QString path) : FPath(std::move(path)), FWorker([this] { Read(); }) {}

TSkinPrefetch::~TSkinPrefetch()
{
    if (FWorker.joinable())
        FWorker.join();
}

void TSkinPrefetch::Read()
{
    std::optional<TSkinArchive> archive;
    std::exception_ptr error;
    try {
        archive = TSkinArchive::Open(FPath, {}, [this](int percent) {
            const std::lock_guard lock(FMutex);
            FPercents.append(percent);
            FChanged.notify_one();
        });
    } catch (...) {
        error = std::current_exception();
    }
    const std::lock_guard lock(FMutex);
    FArchive = std::move(archive);
    FError = error;
    FDone = true;
    FChanged.notify_one();
}

TSkinArchive TSkinPrefetch::Take(const TSkinArchive::TProgress& progress)
{
    for (;;) {
        QList<int> percents;
        bool done = false;
        {
            std::unique_lock lock(FMutex);
            FChanged.wait(lock, [this] { return FDone || !FPercents.isEmpty(); });
            percents.swap(FPercents);
            done = FDone;
        }
        // Reports that piled up while nobody took them are all in the past: only the newest is
        // shown, since each step repaints the splash and waits for the display.
        if (progress && !percents.isEmpty())
            progress(percents.last());
        if (done)
            break;
    }
    FWorker.join();
    if (FError)
        std::rethrow_exception(FError);
    return std::move(*FArchive);
}
