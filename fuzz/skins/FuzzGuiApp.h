#pragma once

#include <QGuiApplication>

#include <cstdlib>

// Qt's warnings about each malformed input would drown the fuzzer's own output.
inline void QuietMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

// Qt's image and font code wants a GUI application; one, offscreen, for the life of the process.
inline void EnsureGuiApp()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        qInstallMessageHandler(QuietMessages);
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}
