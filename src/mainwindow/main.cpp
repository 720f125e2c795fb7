/*
 * Shows the splash with its lamps partly lit and a tray icon, then runs the event loop.
 */
#include "TTrayIcon.h"
#include "TfrmSplash.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillo 2000"));
    // Closing the splash must not end the program while the tray icon remains.
    QApplication::setQuitOnLastWindowClosed(false);
    TfrmSplash splash;
    splash.SetRegion();
    splash.show();
    splash.ShowProgress(55);
    TTrayIcon tray;
    tray.Enable();
    return QApplication::exec();
}
