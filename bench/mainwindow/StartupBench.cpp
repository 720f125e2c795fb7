// Start-up until the tray icon is ready, against a minimal Qt Widgets program showing one window,
// both started as fresh processes in the same run, alternately. Figures are medians of wall time
// from spawning the process to its ready line; the bound is 2x.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr int kRuns = 15;
constexpr double kBound = 2.0;

double Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return -1;
    QByteArray output;
    while (!output.contains("ready") && process.waitForReadyRead(10000))
        output += process.readAllStandardOutput();
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    process.waitForFinished(10000);
    return output.contains("ready") ? ms : -1;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool CopyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir() ? !CopyFolder(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString here = QCoreApplication::applicationDirPath();
    QTemporaryDir scratch;
    // The program saves its settings at the end; it runs on a copy of the program folder.
    if (!CopyFolder(QStringLiteral(QUILLO_PROGRAM_DIR), scratch.path())) {
        std::fprintf(stderr, "cannot copy the program folder\n");
        return 2;
    }
    std::vector<double> baseline;
    std::vector<double> quillo;
    for (int i = 0; i < kRuns; ++i) {
        baseline.push_back(Run(here + QStringLiteral("/StartupBaseline"), {}));
        quillo.push_back(Run(here + QStringLiteral("/StartupQuillo"), {scratch.path()}));
    }
    if (std::count(baseline.begin(), baseline.end(), -1.0) ||
        std::count(quillo.begin(), quillo.end(), -1.0)) {
        std::fprintf(stderr, "a run did not report ready\n");
        return 2;
    }
    const double base = Median(baseline);
    const double ours = Median(quillo);
    std::printf("platform %s, %d runs each\n",
                qgetenv("QT_QPA_PLATFORM").isEmpty() ? "default" : qgetenv("QT_QPA_PLATFORM").constData(),
                kRuns);
    std::printf("minimal Qt Widgets window: %.1f ms\n", base);
    std::printf("Quillo 2000 to tray icon:  %.1f ms\n", ours);
    std::printf("ratio %.2fx (bound %.1fx): %s\n", ours / base, kBound,
                ours <= kBound * base ? "within" : "OVER");
    return ours <= kBound * base ? 0 : 1;
}
