/*
 * Opens a skin package and decodes its bitmaps and cursors on a worker thread. Read queues
 * progress numbers under the mutex, then publishes archive, pictures and error together and sets
 * the done flag. Take sleeps on the condition variable, passes progress on in the caller's thread
 * and joins the worker before it touches the results, which is why the pictures are collected
 * after it.
 */
#include "TSkinPrefetch.h"

#include "TPictureDecoder.h"

#include <utility>

namespace {
TDecodedPictures Decode(const TSkinArchive& archive)
{
    TDecodedPictures pictures;
    for (const QString& name : archive.EntryNames()) {
        const QString key = name.toLower();
        const QByteArray* bytes = archive.Find(name);
        if (!bytes)
            continue;
        if (key.endsWith(u".bmp")) {
            if (QImage bitmap = TPictureDecoder::PlainBitmap(*bytes); !bitmap.isNull())
                pictures.Bitmaps.insert(key, bitmap);
        } else if (key.endsWith(u".cur") || key.endsWith(u".ani")) {
            if (auto cursor = TSkinCursor::FromFile(name, *bytes))
                pictures.Cursors.insert(key, *cursor);
        }
    }
    return pictures;
}
} // namespace

TSkinPrefetch::TSkinPrefetch(QString path) : FPath(std::move(path)), FWorker([this] { Read(); }) {}

TSkinPrefetch::~TSkinPrefetch()
{
    // After Take the thread is joined already; without Take this waits for the reading to finish.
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
        // An exception leaving the thread function would end the program, so it is carried over to
        // Take.
        error = std::current_exception();
    }
    TDecodedPictures pictures = archive ? Decode(*archive) : TDecodedPictures{};
    const std::lock_guard lock(FMutex);
    FArchive = std::move(archive);
    FPictures = std::move(pictures);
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
            // The condition covers spurious wake-ups and reports queued before the wait began.
            FChanged.wait(lock, [this] { return FDone || !FPercents.isEmpty(); });
            percents.swap(FPercents);
            // Read under the same lock as the swap, so reports queued before the end are still
            // handed over before the loop stops.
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
