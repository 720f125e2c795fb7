// The chat client under the loads of a large channel: a roster of 100,000, a thousand state changes
// a second, a burst of 10,000 lines, end to end from the frame to the painted list or view.
//   ClientBench [--roster | --burst]
#include "ClientBench.h"
#include "Codec.h"
#include "TClientChat.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <ctime>

void Verdict(const char* what, double value, double limit, const char* unit)
{
    std::printf("  %-52s %.2f%s (target at most %.1f%s) %s\n", what, value, unit, limit, unit,
                value <= limit ? "met" : "MISSED");
}

double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void RunLoop(int ms, TClientChat* untilClosed)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    if (untilClosed)
        QObject::connect(untilClosed, &TClientChat::OnDisconnect, &loop, &QEventLoop::quit,
                         Qt::QueuedConnection);
    loop.exec();
}

std::string RawFrame(int frameClass, int code, const std::string& body)
{
    return std::string{char(frameClass), char(code)} + body + char(US);
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool all = argc < 2;
    if (all || std::strcmp(argv[1], "--roster") == 0)
        RosterFigures();
    if (all || std::strcmp(argv[1], "--burst") == 0)
        BurstFigures();
    return 0;
}
