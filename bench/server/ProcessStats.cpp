/*
 * Takes a snapshot of a process from two /proc files: CPU time from stat, resident and peak memory
 * from status. A stat line that can't be read gives an empty result, while a missing memory line
 * leaves that figure at 0.
 */
#include "ProcessStats.h"

#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

std::optional<TProcessStats> ReadProcessStats(pid_t pid)
{
    if (pid <= 0)
        return std::nullopt;
    const std::string base = "/proc/" + std::to_string(pid);
    std::ifstream stat(base + "/stat");
    std::string text;
    if (!std::getline(stat, text))
        return std::nullopt;
    // Fields after the command name, which may hold blanks, start at the last ')'.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double utime = 0;
    double stime = 0;
    // Field 3 is the first after the name; 14 and 15 are user and system time in clock ticks, so
    // 250 + 50 ticks at 100 per second make 3 s.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stod(field);
        if (i == 15)
            stime = std::stod(field);
    }
    TProcessStats stats;
    stats.CpuSeconds = (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    std::ifstream status(base + "/status");
    while (std::getline(status, text)) {
        if (text.starts_with("VmRSS:"))
            stats.RssMb = std::stod(text.substr(6)) / 1024.0;
        if (text.starts_with("VmHWM:"))
            stats.PeakRssMb = std::stod(text.substr(6)) / 1024.0;
    }
    return stats;
}
