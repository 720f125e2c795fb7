/*
 * Divides one time-out between keepalive probes, which watch an idle link, and the kernel's limit
 * on unacknowledged data; outside Linux the function does nothing.
 */
#include "DeadPeerDetection.h"

#if defined(Q_OS_LINUX)
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

#include <algorithm>

void EnableDeadPeerDetection(qintptr descriptor, int timeoutMs)
{
#if defined(Q_OS_LINUX)
    const auto fd = static_cast<int>(descriptor);
    constexpr int kProbes = 4;
    const int seconds = std::max(1, timeoutMs / 1000);
    const int idle = std::max(1, seconds / 2);
    // For 60000 ms: 30 s idle, then 4 probes (60 - 30) / 4 = 7 s apart, so about 58 s in all. The
    // floors of 1 keep short time-outs from giving zero, which the kernel rejects.
    const int interval = std::max(1, (seconds - idle) / kProbes);
    const int on = 1;
    const auto userTimeout = static_cast<unsigned int>(std::max(1000, timeoutMs));
    // Failures leave the connection as it is: detection is a help, not a condition of chatting.
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &kProbes, sizeof kProbes);
    setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeout, sizeof userTimeout);
#else
    Q_UNUSED(descriptor);
    Q_UNUSED(timeoutMs);
#endif
}
