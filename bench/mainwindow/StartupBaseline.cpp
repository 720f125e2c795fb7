// The yardstick: a minimal Qt Widgets program that shows one window and reports once the event
// loop has begun its first turn.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv)
{
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    QWidget window;
    window.resize(588, 422);
    window.show();
    QTimer::singleShot(0, &app, [&clock] {
        std::printf("ready %.2f\n", static_cast<double>(clock.nsecsElapsed()) / 1e6);
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    return QApplication::exec();
}
