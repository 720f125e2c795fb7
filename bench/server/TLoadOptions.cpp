#include "TLoadOptions.h"

#include <stdexcept>

namespace {
double Number(std::string_view option, std::string_view value)
{
    try {
        std::size_t used = 0;
        const double number = std::stod(std::string(value), &used);
        if (used == value.size() && number >= 0)
            return number;
    } catch (const std::exception&) {
    }
    throw std::invalid_argument(std::string(option) + ": not a number: " + std::string(value));
}
} // namespace

TLoadOptions ParseLoadOptions(const std::vector<std::string_view>& args)
{
    TLoadOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--idle") {
            o.Idle = true;
            continue;
        }
        if (i + 1 == args.size())
            throw std::invalid_argument(std::string(arg) + " needs a value");
        const std::string_view value = args[++i];
        if (arg == "--dialect")
            o.Dialect = value;
        else if (arg == "--host")
            o.Host = value;
        else if (arg == "--label")
            o.Label = value;
        else if (arg == "--port")
            o.Port = static_cast<std::uint16_t>(Number(arg, value));
        else if (arg == "--clients")
            o.Clients = static_cast<int>(Number(arg, value));
        else if (arg == "--threads")
            o.Threads = static_cast<int>(Number(arg, value));
        else if (arg == "--window")
            o.Window = static_cast<int>(Number(arg, value));
        else if (arg == "--rate")
            o.Rate = Number(arg, value);
        else if (arg == "--seconds")
            o.Seconds = Number(arg, value);
        else if (arg == "--drain")
            o.DrainSeconds = Number(arg, value);
        else if (arg == "--join-seconds")
            o.JoinSeconds = Number(arg, value);
        else if (arg == "--connect-concurrency")
            o.ConnectConcurrency = static_cast<int>(Number(arg, value));
        else if (arg == "--hold")
            o.HoldSeconds = Number(arg, value);
        else if (arg == "--server-pid")
            o.ServerPid = static_cast<pid_t>(Number(arg, value));
        else if (arg == "--max-lines")
            o.MaxLines = static_cast<std::uint64_t>(Number(arg, value));
        else
            throw std::invalid_argument("unknown option " + std::string(arg));
    }
    if (o.Dialect != "quillo" && o.Dialect != "irc")
        throw std::invalid_argument("--dialect is quillo or irc");
    if (o.Clients < 2 || o.Threads < 1 || o.ConnectConcurrency < 1)
        throw std::invalid_argument("need at least 2 clients, 1 thread and 1 connect at a time");
    if (!o.Idle && o.Window == 0 && o.Rate <= 0)
        throw std::invalid_argument("give --window N or --rate R");
    return o;
}

std::string LoadUsage()
{
    return "Usage: quillo-load [options]\n"
           "N clients join one channel; each line carries its id and send time; every client reads\n"
           "everything. Reports deliveries per second, latency p50/p99/max, lost lines, server CPU, RSS.\n"
           "  --dialect quillo|irc   protocol (default quillo)\n"
           "  --host A --port P      server (default 127.0.0.1:10543)\n"
           "  --clients N            clients (default 200)   --threads T  generator threads (default 4)\n"
           "  --window W             lines in flight, as fast as possible (default 256)\n"
           "  --rate R               offered lines per second instead (with --window 0)\n"
           "  --seconds S            sending time (default 10) --drain S  wait for stragglers (default 10)\n"
           "  --idle --hold S        only join and hold (default 5 s), report join time and RSS\n"
           "  --join-seconds S       time allowed for joining (default 60)\n"
           "  --connect-concurrency C  logins in progress at once (default 256)\n"
           "  --server-pid P         read the server's CPU time and peak RSS from /proc\n"
           "  --label TEXT           put into the result line\n";
}
