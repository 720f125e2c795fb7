// Start-up until the tray icon is ready, against two minimal Qt Widgets programs showing one window,
// bare and with one line of text drawn, all started as fresh processes in the same run, in turn.
// Figures are medians of wall time from spawning the process to its ready line.
// The bound is 2x the window with text: a bare window never reads the system's font configuration
// (about 60 files and 25 caches on Debian), which a program showing text cannot skip, and that alone
// put the ratio to the bare window at 2.6x to 3.2x offscreen. The ratio to the bare window and the
// font configuration's share are printed beside it, so the time stays in view.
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

struct TTiming
{
    double Wall = -1;   // spawn to the ready line
    double Inside = -1; // main() to ready, as the program measured it
};

TTiming Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return {};
    QByteArray output;
    while (!output.contains("ready") && process.waitForReadyRead(10000))
        output += process.readAllStandardOutput();
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    process.waitForFinished(10000);
    const qsizetype at = output.indexOf("ready ");
    if (at < 0)
        return {};
    return {ms, output.mid(at + 6).split(' ').first().trimmed().toDouble()};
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
    std::vector<double> bare, bareInside, text, textInside, quillo, quilloInside;
    for (int i = 0; i < kRuns; ++i) {
        const TTiming b = Run(here + QStringLiteral("/StartupBaseline"), {});
        const TTiming t = Run(here + QStringLiteral("/StartupBaseline"), {QStringLiteral("--text")});
        const TTiming ours = Run(here + QStringLiteral("/StartupQuillo"), {scratch.path()});
        if (b.Wall < 0 || t.Wall < 0 || ours.Wall < 0) {
            std::fprintf(stderr, "a run did not report ready\n");
            return 2;
        }
        bare.push_back(b.Wall);
        bareInside.push_back(b.Inside);
        text.push_back(t.Wall);
        textInside.push_back(t.Inside);
        quillo.push_back(ours.Wall);
        quilloInside.push_back(ours.Inside);
    }
    const double base = Median(text);
    const double ours = Median(quillo);
    std::printf("platform %s, %d runs each\n",
                qgetenv("QT_QPA_PLATFORM").isEmpty() ? "default" : qgetenv("QT_QPA_PLATFORM").constData(),
                kRuns);
    std::printf("minimal Qt Widgets window:       %.1f ms (%.1f ms of it inside main)\n", Median(bare),
                Median(bareInside));
    std::printf("the same with one line of text:  %.1f ms (%.1f ms of it inside main)\n", base,
                Median(textInside));
    std::printf("Quillo 2000 to tray icon:        %.1f ms (%.1f ms of it inside main)\n", ours,
                Median(quilloInside));
    std::printf(
        "one line of text drawn:          %.1f ms more inside main, most of it the font configuration\n",
        Median(textInside) - Median(bareInside));
    std::printf("ratio to the bare window %.2fx (for the record)\n", ours / Median(bare));
    std::printf("ratio to the window with text %.2fx (bound %.1fx): %s\n", ours / base, kBound,
                ours <= kBound * base ? "within" : "OVER");
    return ours <= kBound * base ? 0 : 1;
}
