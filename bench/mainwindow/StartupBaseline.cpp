// The yardsticks: a minimal Qt Widgets program that shows one window and reports once the event
// loop has begun its first turn; with --text the window also draws one line of text first, which
// makes Qt read the system's font configuration, as any program that shows text has to.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    QElapsedTimer clock;
    clock.start();
    const bool text = argc > 1 && std::strcmp(argv[1], "--text") == 0;
    QApplication app(argc, argv);
    QWidget window;
    window.resize(588, 422);
    if (text) {
        auto* label = new QLabel(QStringLiteral("Quillo 2000"), &window);
        label->move(10, 10);
        // Drawn now rather than at the first expose, so that the ready line comes after it.
        (void)window.grab();
    }
    window.show();
    QTimer::singleShot(0, &app, [&clock] {
        std::printf("ready %.2f\n", static_cast<double>(clock.nsecsElapsed()) / 1e6);
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    return QApplication::exec();
}
