// The program's own entry, reporting once the tray icon is up and the event loop has begun.
#include "Program.h"
#include "TTrayIcon.h"
#include "TfrmMain.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    QElapsedTimer clock;
    clock.start();
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM_FOLDER\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    return RunProgram(argc, argv, folder, [&clock](TfrmMain& main) {
        std::printf("ready %.2f tray %d\n", static_cast<double>(clock.nsecsElapsed()) / 1e6,
                    main.Tray().Icon().isVisible() ? 1 : 0);
        std::fflush(stdout);
        main.Terminate();
    });
}
