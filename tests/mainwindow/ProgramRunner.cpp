// The program's own entry on a program folder of the caller's choosing, so a test can drive the
// whole program as a process. Standard output says "ready" once the event loop runs and "box" when
// a modal box comes up; with --quit the user presses Quit at once.
#include "Program.h"
#include "TfrmMain.h"

#include <QApplication>
#include <QString>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {
void Say(const char* word)
{
    std::puts(word);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM_FOLDER [--quit]\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const bool quit = argc > 2 && std::strcmp(argv[2], "--quit") == 0;
    return RunProgram(argc, argv, folder, [quit](TfrmMain& main) {
        auto* watch = new QTimer(&main);
        QObject::connect(watch, &QTimer::timeout, watch, [watch] {
            if (QApplication::activeModalWidget()) {
                Say("box");
                watch->stop();
            }
        });
        watch->start(20);
        Say("ready");
        if (quit)
            main.OnQuitClick(nullptr);
    });
}
