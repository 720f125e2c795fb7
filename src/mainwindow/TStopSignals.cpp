/*
 * Carries process signals into the Qt event loop over a socket pair: OnSignal writes a byte to one
 * end, and a notifier at the other reads it and emits StopRequested. The handlers are set only
 * once the pair exists, and the destructor restores the default actions before it closes the
 * sockets.
 */
#include "TStopSignals.h"

#include <QSocketNotifier>

#include <array>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Written from the signal handler, which may do nothing but write(2).
int gSignalSocket[2] = {-1, -1};
constexpr std::array<int, 3> kSignals = {SIGTERM, SIGHUP, SIGINT};

void OnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(gSignalSocket[0], &byte, 1);
}
} // namespace

TStopSignals::TStopSignals(QObject* parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalSocket) != 0)
        return;
    FNotifier = new QSocketNotifier(gSignalSocket[1], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, [this] {
        // The byte has to be taken out, or the notifier would fire again and again.
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(gSignalSocket[1], &byte, 1);
        emit StopRequested();
    });
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // Lets system calls that a signal interrupts resume, where the system supports it, rather than
    // fail with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

TStopSignals::~TStopSignals()
{
    // Without a notifier the socket pair was not made and no handler was set.
    if (!FNotifier)
        return;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
    delete FNotifier;
    ::close(gSignalSocket[0]);
    ::close(gSignalSocket[1]);
    gSignalSocket[0] = gSignalSocket[1] = -1;
}
