// Applying the default package (unpack, decode, outline, dress the window) against extracting the
// same package into memory with libzip alone, in one run.
#include "TTestSkinWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <zip.h>

#include <vector>

namespace {

// Borrowed from main, which sets it before any benchmark runs and keeps the directory alive until
// they have finished.
QTemporaryDir* gProgramDir = nullptr;

QString DefaultPackage()
{
    return QDir(gProgramDir->path()).filePath("Skins/default.qsk");
}

void BM_ExtractDefaultSkin(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(DefaultPackage());
    // Allocated once outside the timed loop and reused for each entry, so only the unpacked copies
    // are allocated per iteration.
    std::vector<char> buffer(64 * 1024);
    for (auto _ : state) {
        int error = 0;
        zip_t* archive = zip_open(path.constData(), ZIP_RDONLY, &error);
        std::vector<QByteArray> entries;
        for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
            zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
            QByteArray bytes;
            zip_int64_t got = 0;
            // zip_fread gives 0 at the end of the entry and -1 on failure, and either one ends the
            // loop.
            while ((got = zip_fread(file, buffer.data(), buffer.size())) > 0)
                bytes.append(buffer.data(), got);
            zip_fclose(file);
            entries.push_back(std::move(bytes));
        }
        // Closes the archive without writing anything back. The entries own their bytes, so they
        // outlive it.
        zip_discard(archive);
        // Keeps the compiler from treating the extracted bytes as unused and dropping work.
        benchmark::DoNotOptimize(entries);
    }
}
BENCHMARK(BM_ExtractDefaultSkin)->Unit(benchmark::kMillisecond);

void BM_ApplyDefaultSkin(benchmark::State& state)
{
    TTestSkinWindow window(gProgramDir->path());
    for (auto _ : state) {
        // Inside the timed loop, so the cost of unloading counts towards each iteration, while
        // building the window does not.
        window.UnLoadRegions();
        window.LoadSkin(QStringLiteral("default.qsk"));
    }
}
BENCHMARK(BM_ApplyDefaultSkin)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which chooses its platform plugin while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir programDir;
    gProgramDir = &programDir;
    // QFile::copy does not create folders, so the target folder has to exist first.
    QDir().mkpath(programDir.filePath("Skins"));
    if (!QFile::copy(QStringLiteral(QUILLO_SKINS_DIR "/default.qsk"), DefaultPackage()))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
