/*
 * Turns command-line words into a TLoadOptions. ParseLoadOptions sets the flags that stand alone
 * itself, looks the other options up in kSetters and hands the word that follows to the setter
 * found. An unknown option or a malformed number or target throws std::invalid_argument at once,
 * whereas rules that join several options wait for Check after the last word, so the order of the
 * options doesn't matter to them. A repeated option replaces the earlier value, except --target,
 * which adds servers.
 */
#include "TLoadOptions.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace {
// Accepts a word only if all of it is a number of at least 0: "2.5" passes, while "5s" is used up
// only to its first character and "-1" is negative, so both end in the exception.
double Number(std::string_view option, std::string_view value)
{
    // std::stod throws on a word that doesn't start with a number or is out of range; the empty
    // catch leads those to the same message, which names the option.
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

namespace {
// One row of the option table. Set is a plain function pointer, so the lambdas in the table can't
// capture anything.
struct TOptionSetter
{
    std::string_view Name;
    void (*Set)(TLoadOptions& options, std::string_view value);
};

// Drops the fraction, so "2.9" becomes 2.
int Int(std::string_view option, std::string_view value)
{
    return static_cast<int>(Number(option, value));
}

// ADDR:PORT, or a comma list of them.
void AddTargets(TLoadOptions& o, std::string_view list)
{
    // "a:1,b:2" gives a:1 with more true, then b:2 with more false; without a comma, substr takes
    // the whole rest. A trailing comma leaves an empty last target, which is refused below.
    for (bool more = true; more;) {
        const std::size_t comma = list.find(',');
        const std::string_view target = list.substr(0, comma);
        more = comma != std::string_view::npos;
        list = more ? list.substr(comma + 1) : std::string_view();
        // The last colon splits off the port, so the address may hold colons itself: a:b:80
        // becomes a:b and port 80.
        const std::size_t colon = target.rfind(':');
        if (colon == std::string_view::npos || colon == 0)
            throw std::invalid_argument("--target is ADDR:PORT: " + std::string(target));
        const int port = Int("--target", target.substr(colon + 1));
        // The range is checked before the cast to 16 bits, which would turn 65537 into 1.
        if (port < 1 || port > 65535)
            throw std::invalid_argument("--target: no such port: " + std::string(target));
        o.Targets.emplace_back(std::string(target.substr(0, colon)), static_cast<std::uint16_t>(port));
    }
}

// Names are compared whole, without abbreviations or --name=value. The numeric setters repeat
// their option's name so that the error can show it.
const TOptionSetter kSetters[] = {
    {"--dialect", [](TLoadOptions& o, std::string_view v) { o.Dialect = v; }},
    {"--host", [](TLoadOptions& o, std::string_view v) { o.Host = v; }},
    {"--target", AddTargets},
    {"--label", [](TLoadOptions& o, std::string_view v) { o.Label = v; }},
    {"--tls-ca", [](TLoadOptions& o, std::string_view v) { o.TlsCa = v; }},
    {"--port",
     [](TLoadOptions& o, std::string_view v) { o.Port = static_cast<std::uint16_t>(Int("--port", v)); }},
    {"--clients", [](TLoadOptions& o, std::string_view v) { o.Clients = Int("--clients", v); }},
    {"--threads", [](TLoadOptions& o, std::string_view v) { o.Threads = Int("--threads", v); }},
    {"--window", [](TLoadOptions& o, std::string_view v) { o.Window = Int("--window", v); }},
    {"--client-window",
     [](TLoadOptions& o, std::string_view v) { o.ClientWindow = Int("--client-window", v); }},
    {"--first-client", [](TLoadOptions& o, std::string_view v) { o.FirstClient = Int("--first-client", v); }},
    {"--rate", [](TLoadOptions& o, std::string_view v) { o.Rate = Number("--rate", v); }},
    {"--seconds", [](TLoadOptions& o, std::string_view v) { o.Seconds = Number("--seconds", v); }},
    {"--drain", [](TLoadOptions& o, std::string_view v) { o.DrainSeconds = Number("--drain", v); }},
    {"--join-seconds",
     [](TLoadOptions& o, std::string_view v) { o.JoinSeconds = Number("--join-seconds", v); }},
    {"--connect-concurrency",
     [](TLoadOptions& o, std::string_view v) { o.ConnectConcurrency = Int("--connect-concurrency", v); }},
    {"--hold", [](TLoadOptions& o, std::string_view v) { o.HoldSeconds = Number("--hold", v); }},
    {"--keepalive-every",
     [](TLoadOptions& o, std::string_view v) { o.KeepAliveEvery = Number("--keepalive-every", v); }},
    {"--server-pid", [](TLoadOptions& o, std::string_view v) { o.ServerPid = Int("--server-pid", v); }},
    {"--max-lines",
     [](TLoadOptions& o, std::string_view v) {
         o.MaxLines = static_cast<std::uint64_t>(Number("--max-lines", v));
     }},
};

void Check(const TLoadOptions& o)
{
    if (o.Dialect != "quillo" && o.Dialect != "irc")
        throw std::invalid_argument("--dialect is quillo or irc");
    // Flood and stall runs return before the rules below, so one client is enough and neither a
    // window nor a rate is asked for.
    if (o.Flood || o.Stall) {
        if (o.Clients < 1 || o.Threads < 1)
            throw std::invalid_argument("need at least 1 client and 1 thread");
        return;
    }
    // A client doesn't count the echo of its own lines, so measuring deliveries takes a second
    // one.
    if (o.Clients < 2 || o.Threads < 1 || o.ConnectConcurrency < 1)
        throw std::invalid_argument("need at least 2 clients, 1 thread and 1 connect at a time");
    if (o.NoChannel && (o.Dialect != "irc" || !o.Idle))
        throw std::invalid_argument("--no-channel is for idle IRC clients");
    // An idle run needs no pace, but the others need at least one of the three: --window 0 is
    // refused unless a client window or a rate above 0 comes with it.
    if (!o.Idle && o.Window == 0 && o.ClientWindow == 0 && o.Rate <= 0)
        throw std::invalid_argument("give --window N, --client-window N or --rate R");
}
} // namespace

TLoadOptions ParseLoadOptions(const std::vector<std::string_view>& args)
{
    TLoadOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // The chained conditional yields the member to set, with LongNames as its last branch. A
        // new flag needs its own branch as well as a place in this test, or it would switch on
        // LongNames.
        if (args[i] == "--idle" || args[i] == "--flood" || args[i] == "--stall" ||
            args[i] == "--long-names" || args[i] == "--no-channel") {
            (args[i] == "--idle"         ? options.Idle
             : args[i] == "--flood"      ? options.Flood
             : args[i] == "--stall"      ? options.Stall
             : args[i] == "--no-channel" ? options.NoChannel
                                         : options.LongNames) = true;
            continue;
        }
        const auto* setter = std::find_if(std::begin(kSetters), std::end(kSetters),
                                          [&](const TOptionSetter& s) { return s.Name == args[i]; });
        if (setter == std::end(kSetters))
            throw std::invalid_argument("unknown option " + std::string(args[i]));
        if (i + 1 == args.size())
            throw std::invalid_argument(std::string(args[i]) + " needs a value");
        // Stepping i skips the value, so it isn't looked at as an option: --label --idle sets the
        // label to "--idle". The test above keeps this step inside args.
        setter->Set(options, args[++i]);
    }
    Check(options);
    return options;
}

// The defaults in this text are literals, so a change to the values in TLoadOptions has to be
// repeated here.
std::string LoadUsage()
{
    return "Usage: quillo-load [options]\n"
           "N clients join one channel; each line carries its id and send time; every client reads\n"
           "everything. Reports deliveries per second, latency p50/p99/max, lost lines, server CPU, RSS.\n"
           "  --dialect quillo|irc   protocol (default quillo)\n"
           "  --host A --port P      server (default 127.0.0.1:10543)\n"
           "  --target A:P[,A:P...]  servers instead, repeatable; client i on the i-th modulo their count\n"
           "  --clients N            clients (default 200)   --threads T  generator threads (default 4)\n"
           "  --window W             lines in flight, as fast as possible (default 256)\n"
           "  --client-window W      lines each client keeps in flight, done once all others have it\n"
           "  --rate R               offered lines per second instead (with --window 0)\n"
           "  --seconds S            sending time (default 10) --drain S  wait for stragglers (default 10)\n"
           "  --idle --hold S        only join and hold (default 5 s), report join time and RSS\n"
           "  --keepalive-every S    while held, each client sends a keep-alive this often and\n"
           "                         nothing else; reports the server's CPU over the hold\n"
           "  --no-channel           IRC only, with --idle: join no channel, joined at the welcome\n"
           "  --join-seconds S       time allowed for joining (default 60)\n"
           "  --tls-ca FILE          quillo only: TLS, the server's certificate verified against FILE\n"
           "  --connect-concurrency C  logins in progress at once (default 256)\n"
           "  --server-pid P         read the server's CPU time and peak RSS from /proc\n"
           "  --label TEXT           put into the result line\n"
           "  --first-client K       nick numbers start at K (further generators on one server)\n"
           "  --flood                one sender as fast as its socket allows for --seconds; reads and\n"
           "                         discards; reports lines sent\n"
           "  --stall                log in, stop reading, report when the server cut the connection\n"
           "                         (watched for --seconds)\n"
           "  --long-names           64-byte nicks and 128-byte avatar names (quillo)\n"
           "Lines from other generators' clients (nick numbers outside this one's) are counted apart:\n"
           "every reader checks that each arrives, in order, and their latency is not in p50/p99.\n";
}
