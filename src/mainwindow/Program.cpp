#include "Program.h"

#include "FontSubstitutions.h"
#include "TStopSignals.h"
#include "TfrmMain.h"
#include "TfrmSplash.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QTimer>

#include <fontconfig/fontconfig.h>
#include <memory>
#include <thread>

namespace {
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
    QApplication app(argc, argv);
    // Reading the system's font configuration is the longest single step of start-up and needs
    // nothing of ours: it runs while the splash comes up and waits for the display. Begun before the
    // application, it slowed the application's own loading by more than it saved.
    std::jthread fontConfiguration([] { FcInit(); });
    QApplication::setApplicationName(QStringLiteral("Quillo 2000"));
    // The main window starts hidden and hides again to the tray: no window closing ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    const QString folder = programDir.isEmpty() ? QApplication::applicationDirPath() : programDir;
    std::unique_ptr<TSkinPrefetch> firstSkin = TfrmMain::PrefetchFirstSkin(folder);

    auto splash = std::make_unique<TfrmSplash>();
    splash->SetRegion();
    splash->show();
    splash->repaint();
    QApplication::processEvents();
    fontConfiguration.join();
    InstallFontSubstitutions();

    TfrmMain main(folder, splash.get(), nullptr, {}, std::move(firstSkin));
    if (main.IsTerminated())
        return 1;
    TStopSignals stop;
    QObject::connect(&stop, &TStopSignals::StopRequested, &main, &TfrmMain::Terminate);
    main.ShowControls();
    splash.reset();
    // Without a tray the window could not be reached at all; the icon still docks if a tray appears.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        main.ShowMainForm();
    if (started)
        QTimer::singleShot(0, &main, [&main, &started] { started(main); });
    return QApplication::exec();
}
