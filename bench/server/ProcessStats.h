#pragma once

#include <optional>
#include <sys/types.h>

struct TProcessStats
{
    double CpuSeconds = 0; // user + system
    double RssMb = 0;
    double PeakRssMb = 0;
};

// From /proc; empty when the process is gone or the pid is 0.
std::optional<TProcessStats> ReadProcessStats(pid_t pid);
