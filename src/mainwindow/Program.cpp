#include "Program.h"

#include "FontSubstitutions.h"
#include "TDisplayProbe.h"
#include "TSingleInstance.h"
#include "TStopSignals.h"
#include "TfrmMain.h"
#include "TfrmSplash.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <fontconfig/fontconfig.h>
#include <memory>
#include <optional>
#include <thread>

namespace {
const char* const kUsage =
    "Usage: quillo2000 [--help] [--version] [Qt options such as -platform NAME]\n"
    "A skinnable chat client that lives in the tray.\n"
    "\n"
    "  --help     print this text and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "Settings are kept in Quillo2000.ini beside the program when that file is writable there, else in\n"
    "$XDG_CONFIG_HOME/quillo2000/Quillo2000.ini. Starting the program again on the same settings shows\n"
    "the running one.\n";

// Answered before anything needs a display.
std::optional<int> AnswerCommandLine(int argc, char** argv)
{
    QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 && i + 1 < argc)
            platform = QString::fromLocal8Bit(argv[i + 1]);
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("Quillo 2000 " QUILLO_VERSION);
            return 0;
        }
    }
    if (const QString problem = TDisplayProbe::Problem(platform); !problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", problem.toLocal8Bit().constData());
        return 1;
    }
    return std::nullopt;
}

// Shaped frameless windows, placement and the key grab need X; on Wayland the program runs on XWayland.
void PreferXcbOnWayland()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}
} // namespace

int RunProgram(int& argc, char** argv, const QString& programDir,
               const std::function<void(TfrmMain&)>& started)
{
    PreferXcbOnWayland();
    if (const std::optional<int> answered = AnswerCommandLine(argc, argv))
        return *answered;
    QApplication app(argc, argv);
    // Reading the system's font configuration is the longest single step of start-up and needs
    // nothing of ours: it runs while the splash comes up and waits for the display. Begun before the
    // application, it slowed the application's own loading by more than it saved.
    std::jthread fontConfiguration([] { FcInit(); });
    // The window class, which the desktop entry's StartupWMClass names: no blanks.
    QApplication::setApplicationName(QStringLiteral("Quillo2000"));
    QApplication::setDesktopFileName(QStringLiteral("quillo2000"));
    // The main window starts hidden and hides again to the tray: no window closing ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    const TProgramFolders folders =
        programDir.isEmpty()
            ? TProgramFolders::Locate(TProgramFolders::SystemBases(QApplication::applicationDirPath(),
                                                                   QStringLiteral(QUILLO_DATA_FROM_PROGRAM)))
            : TProgramFolders(programDir);
    TSingleInstance instance(folders.SettingsFile(),
                             QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    switch (instance.Claim()) {
    case TSingleInstance::TClaim::Claimed:
        break;
    case TSingleInstance::TClaim::HandedOver:
        return 0;
    case TSingleInstance::TClaim::Unanswered:
        std::fprintf(stderr, "Quillo 2000 runs already on %s but does not answer.\n",
                     qPrintable(QDir::toNativeSeparators(folders.SettingsFile())));
        return 1;
    }
    std::unique_ptr<TSkinPrefetch> firstSkin = TfrmMain::PrefetchFirstSkin(folders);

    auto splash = std::make_unique<TfrmSplash>();
    splash->SetRegion();
    splash->show();
    splash->repaint();
    QApplication::processEvents();
    fontConfiguration.join();
    InstallFontSubstitutions();

    TfrmMain main(folders, splash.get(), nullptr, {}, std::move(firstSkin));
    if (main.IsTerminated())
        return 1;
    instance.Serve([&main] { main.ShowMainForm(); });
    TStopSignals stop;
    QObject::connect(&stop, &TStopSignals::StopRequested, &main, &TfrmMain::TerminateUnattended);
    main.ShowControls();
    splash.reset();
    // Without a tray the window could not be reached at all; the icon still docks if a tray appears.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        main.ShowMainForm();
    if (started)
        QTimer::singleShot(0, &main, [&main, &started] { started(main); });
    return QApplication::exec();
}
