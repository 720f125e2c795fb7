/*
 * Turns the words of the command line into a TServerOptions, starting from the defaults in the
 * header. Each option that takes a value is looked up in a table, whose function hands the next
 * word to a parser; the parser checks it before the field is written, and a bad value leaves by
 * exception. Rules that join several options are checked after the last word, so options may come
 * in any order. The cluster password can also come from the environment, which is read at that
 * point too.
 */
#include "TServerOptions.h"

#include <asio/ip/address.hpp>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace {
// Fractions and exponents are accepted, as std::stod reads them: "0.5" gives 500 ms and "1e2"
// gives 100 s. The longest time is 365 days.
std::chrono::milliseconds ParseSeconds(std::string_view option, std::string_view value)
{
    std::string text(value);
    std::size_t used = 0;
    // Stays negative when std::stod throws. For an empty value the length test below passes (0 of
    // 0 characters used), so it is this -1 that gets it refused.
    double seconds = -1;
    try {
        seconds = std::stod(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // "5s" is refused because only 1 of its 2 characters was used. Written as !(seconds > 0) so
    // that "nan", which std::stod accepts, fails too; seconds <= 0 would let it through. Infinity
    // fails the upper bound.
    if (used != text.size() || !(seconds > 0) || seconds > 86400.0 * 365)
        throw std::invalid_argument(std::string(option) + " needs a positive number of seconds, not \"" +
                                    text + "\"");
    // Rounded up so that a tiny positive time never becomes zero: 0.0001 s is 0.1 ms and is stored
    // as 1 ms. The bound above keeps the product far inside a long long.
    return std::chrono::milliseconds(static_cast<long long>(std::ceil(seconds * 1000)));
}

int ParseThreads(std::string_view value)
{
    int threads = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), threads);
    // std::from_chars stops at the first character it cannot use and reports no error for it, so
    // the end pointer must be compared: "4x" parses as 4 with the x left over. It skips no leading
    // blanks and takes no plus sign, so " 4" and "+4" are refused as well.
    if (value.empty() || error != std::errc() || end != value.data() + value.size() || threads < 1 ||
        threads > 256)
        throw std::invalid_argument("--threads needs a number from 1 to 256, not \"" + std::string(value) +
                                    "\"");
    return threads;
}

// Declared ahead because ParseLimit calls it before its definition.
std::size_t ParseCount(std::string_view option, std::string_view value, std::size_t most);

// Takes numeric addresses only, no host names, and allows port 0. The two outputs are written
// after the last check, so a refused value changes neither.
void ParseListen(std::string_view option, std::string_view value, std::string& outAddress,
                 std::uint16_t& outPort)
{
    // The last colon splits the value, since an IPv6 address has colons of its own: "[::1]:8080"
    // gives "[::1]" and "8080".
    const std::size_t colon = value.rfind(':');
    const auto bad = [&] {
        return std::invalid_argument(std::string(option) + " needs ADDR:PORT, not \"" + std::string(value) +
                                     "\"");
    };
    if (colon == std::string_view::npos)
        throw bad();
    std::string_view address = value.substr(0, colon);
    std::string_view port = value.substr(colon + 1);
    // The brackets only set the address off from the port and make_address does not take them. The
    // size test comes first because front() and back() need a character to look at.
    if (address.size() >= 2 && address.front() == '[' && address.back() == ']')
        address = address.substr(1, address.size() - 2);
    unsigned number = 0;
    auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
    // Parsed into an unsigned wider than the port, so that 65536 is seen and refused here instead
    // of wrapping to 0 in the cast below.
    if (port.empty() || error != std::errc() || end != port.data() + port.size() || number > 65535)
        throw bad();
    asio::error_code addressError;
    // The overload with an error code does not throw, so a bad address is reported with the
    // option's name and the whole value like the other mistakes.
    asio::ip::make_address(std::string(address), addressError);
    if (addressError)
        throw bad();
    outAddress = address;
    outPort = static_cast<std::uint16_t>(number);
}

// Like ParseCount, but 0 is allowed: it turns the limit off.
std::size_t ParseLimit(std::string_view option, std::string_view value, std::size_t most)
{
    // Only the exact text "0" counts: "00" goes on to ParseCount, which refuses it as less than 1.
    return value == "0" ? 0 : ParseCount(option, value, most);
}

// Checks only that there is a name; the file is not opened here. ParseCommandLine reads an empty
// certificate or key name as "not given", so an empty value must not get through.
std::string ParseFile(std::string_view option, std::string_view value)
{
    if (value.empty())
        throw std::invalid_argument(std::string(option) + " needs a file name");
    return std::string(value);
}

// Both ends of the range are accepted. A number too large for std::size_t makes std::from_chars
// report an error, so it is refused rather than wrapped.
std::size_t ParseCount(std::string_view option, std::string_view value, std::size_t most)
{
    std::size_t number = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (value.empty() || error != std::errc() || end != value.data() + value.size() || number < 1 ||
        number > most)
        throw std::invalid_argument(std::string(option) + " needs a number from 1 to " +
                                    std::to_string(most) + ", not \"" + std::string(value) + "\"");
    return number;
}

// Set is a plain function pointer, so the lambdas in the table cannot capture anything; what they
// need comes in as arguments. The name is passed along so that a parser shared by several options
// can name the right one in its message.
struct TOptionSetter
{
    std::string_view Name;
    void (*Set)(TServerOptions& options, std::string_view name, std::string_view value);
};

constexpr std::size_t kMiB = 1u << 20;

// Used both for the refused option and for a URL with an '@'. It quotes nothing of what was typed,
// so the password is not repeated in the error output.
const char* const kPasswordOnCommandLine =
    "a Redis password is not taken on the command line, where ps shows it: put it in a file for "
    "--cluster-password-file or in QUILLO_CLUSTER_PASSWORD";

// Only the first line counts; whatever follows it is ignored.
std::string ReadPassword(std::string_view value)
{
    std::ifstream file{std::string(value), std::ios::binary};
    std::string line;
    // A file with no bytes at all ends up here, because std::getline fails when it extracts
    // nothing. A file holding just a line break passes and is refused below as an empty first
    // line.
    if (value.empty() || !file || !std::getline(file, line))
        throw std::invalid_argument("--cluster-password-file: cannot read \"" + std::string(value) + "\"");
    // std::getline removes the "\n" but not the "\r" of a file with Windows line ends. This comes
    // before the empty test, so a line of only "\r" is refused too.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.empty())
        throw std::invalid_argument("--cluster-password-file: the first line of \"" + std::string(value) +
                                    "\" is empty");
    return line;
}

void ParseCluster(std::string_view value, TServerOptions& options)
{
    const auto bad = [&] {
        return std::invalid_argument("--cluster needs redis://HOST:PORT or unix:PATH, not \"" +
                                     std::string(value) + "\"");
    };
    // hiredis as Debian 12 ships it has no TLS.
    if (value.starts_with("rediss://"))
        throw std::invalid_argument(
            "--cluster: TLS to Redis needs a TLS tunnel (for example stunnel, or a TLS-terminating proxy on "
            "a local Unix socket) and --cluster to its plain end; see server/README.md");
    // Comes before the checks below because their message quotes the value, password included. It
    // looks at the whole value, so a socket path containing '@' is refused as well.
    if (value.find('@') != std::string_view::npos)
        throw std::invalid_argument(kPasswordOnCommandLine);
    if (value.starts_with("unix:")) {
        // 5 is the length of "unix:", so this is a prefix with no path after it.
        if (value.size() == 5)
            throw bad();
        options.Cluster = value;
        return;
    }
    if (!value.starts_with("redis://"))
        throw bad();
    const std::string_view rest = value.substr(8);
    const std::size_t colon = rest.rfind(':');
    unsigned port = 0;
    // A colon at 0 means an empty host. Nothing else about the host is checked here.
    if (colon == std::string_view::npos || colon == 0)
        throw bad();
    auto [end, error] = std::from_chars(rest.data() + colon + 1, rest.data() + rest.size(), port);
    // An empty port needs no test of its own, since std::from_chars reports an error for it.
    // Anything after the port is refused, as in "localhost:6379/0", and so is port 0, which
    // ParseListen allows.
    if (error != std::errc() || end != rest.data() + rest.size() || port == 0 || port > 65535)
        throw bad();
    options.Cluster = rest;
}

// The limit of 64 counts bytes, so a name in UTF-8 with letters outside ASCII reaches it with
// fewer characters.
void ParseNode(std::string_view value, TServerOptions& options)
{
    // The name is a word of the events the nodes exchange.
    if (value.empty() || value.size() > 64 || value.find_first_of(" \t\r\n") != std::string_view::npos)
        throw std::invalid_argument("--node needs a name of 1 to 64 characters without blanks");
    options.Node = value;
}

// Only options that take a value belong here, because the caller consumes a word for each; --help
// and --limit-loopback are handled in its loop instead. Names must stay unique, and a new entry
// needs its line in UsageText.
constexpr TOptionSetter kSetters[] = {
    {"--listen",
     [](TServerOptions& o, std::string_view n, std::string_view v) { ParseListen(n, v, o.Address, o.Port); }},
    {"--listen-tls", [](TServerOptions& o, std::string_view n,
                        std::string_view v) { ParseListen(n, v, o.TlsAddress, o.TlsPort); }},
    {"--tls-cert",
     [](TServerOptions& o, std::string_view n, std::string_view v) { o.TlsCertFile = ParseFile(n, v); }},
    {"--tls-key",
     [](TServerOptions& o, std::string_view n, std::string_view v) { o.TlsKeyFile = ParseFile(n, v); }},
    {"--max-per-address", [](TServerOptions& o, std::string_view n,
                             std::string_view v) { o.MaxPerAddress = ParseLimit(n, v, 1u << 20); }},
    {"--max-connect-rate",
     [](TServerOptions& o, std::string_view n, std::string_view v) {
         // The field is a double, but the option takes whole numbers only: "0.5" stops at the
         // point and is refused.
         o.ConnectRate = static_cast<double>(ParseLimit(n, v, 1u << 20));
     }},
    {"--max-connections", [](TServerOptions& o, std::string_view n,
                             std::string_view v) { o.MaxConnections = ParseLimit(n, v, 1u << 24); }},
    {"--cluster", [](TServerOptions& o, std::string_view, std::string_view v) { ParseCluster(v, o); }},
    {"--node", [](TServerOptions& o, std::string_view, std::string_view v) { ParseNode(v, o); }},
    {"--cluster-password-file",
     [](TServerOptions& o, std::string_view, std::string_view v) { o.ClusterPassword = ReadPassword(v); }},
    {"--threads",
     [](TServerOptions& o, std::string_view, std::string_view v) { o.Threads = ParseThreads(v); }},
    {"--idle-timeout",
     [](TServerOptions& o, std::string_view n, std::string_view v) { o.IdleTimeout = ParseSeconds(n, v); }},
    {"--login-timeout",
     [](TServerOptions& o, std::string_view n, std::string_view v) { o.LoginTimeout = ParseSeconds(n, v); }},
    {"--frame-timeout",
     [](TServerOptions& o, std::string_view n, std::string_view v) { o.FrameTimeout = ParseSeconds(n, v); }},
    {"--stall-timeout",
     [](TServerOptions& o, std::string_view n, std::string_view v) { o.StallTimeout = ParseSeconds(n, v); }},
    {"--max-nick", [](TServerOptions& o, std::string_view n,
                      std::string_view v) { o.MaxNickBytes = ParseCount(n, v, 4096); }},
    {"--max-avatar", [](TServerOptions& o, std::string_view n,
                        std::string_view v) { o.MaxAvatarBytes = ParseCount(n, v, 4096); }},
    {"--line-rate", [](TServerOptions& o, std::string_view n,
                       std::string_view v) { o.LineRate = static_cast<double>(ParseCount(n, v, 1u << 20)); }},
    {"--line-burst", [](TServerOptions& o, std::string_view n,
                        std::string_view v) { o.LineBurst = ParseCount(n, v, 1u << 20); }},
    {"--queue-limit", [](TServerOptions& o, std::string_view n,
                         std::string_view v) { o.MaxQueuedBytes = ParseCount(n, v, 4096) * kMiB; }},
    {"--queue-ceiling",
     [](TServerOptions& o, std::string_view n, std::string_view v) {
         // The value counts units of 2^20 bytes: 1024 gives 2^30 bytes, the same as the default.
         o.MaxTotalQueuedBytes = ParseCount(n, v, 1u << 20) * kMiB;
     }},
};
} // namespace

// Expects the words without the program name, which would be refused as an unknown option. When an
// option is repeated, the last value wins.
TCommandLine ParseCommandLine(const std::vector<std::string_view>& args)
{
    TCommandLine result;
    // These remember that an option was given, which the fields cannot tell: Address, for one, has
    // a value from the start.
    bool plainGiven = false;
    bool tlsGiven = false;
    bool passwordFileGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // Parsing goes on after this, so a mistake elsewhere on the line still throws even when
        // help was asked for.
        if (arg == "--help" || arg == "-h") {
            result.Help = true;
            continue;
        }
        if (arg == "--limit-loopback") {
            result.Options.LimitLoopback = true;
            continue;
        }
        // Tested ahead of the table lookup, whose "unknown option" message would print the word
        // and, in the form with '=', the password in it.
        if (arg == "--cluster-password" || arg.starts_with("--cluster-password="))
            throw std::invalid_argument(kPasswordOnCommandLine);
        passwordFileGiven = passwordFileGiven || arg == "--cluster-password-file";
        plainGiven = plainGiven || arg == "--listen";
        tlsGiven = tlsGiven || arg == "--listen-tls";
        const TOptionSetter* setter = nullptr;
        for (const TOptionSetter& candidate : kSetters)
            if (candidate.Name == arg)
                setter = &candidate;
        if (!setter)
            throw std::invalid_argument("unknown option \"" + std::string(arg) + "\" (see --help)");
        // The next word is taken as the value whatever it looks like: in "--tls-cert --tls-key",
        // the second word becomes the certificate's file name.
        if (i + 1 == args.size())
            throw std::invalid_argument(std::string(arg) + " needs a value");
        // The increment also makes the loop step over the value, so it is not read as an option.
        setter->Set(result.Options, arg, args[++i]);
    }
    TServerOptions& options = result.Options;
    if (tlsGiven && (options.TlsCertFile.empty() || options.TlsKeyFile.empty()))
        throw std::invalid_argument("--listen-tls needs --tls-cert and --tls-key");
    // Either file name alone is enough to be refused here, so that nobody believes TLS is on when
    // no TLS port was asked for.
    if (!tlsGiven && !(options.TlsCertFile.empty() && options.TlsKeyFile.empty()))
        throw std::invalid_argument("--tls-cert and --tls-key need --listen-tls");
    if (passwordFileGiven && options.Cluster.empty())
        throw std::invalid_argument("--cluster-password-file needs --cluster");
    // The password file wins over the environment, and an empty variable counts as unset. Without
    // --cluster the variable is ignored, whereas the file option is an error. The text is taken
    // whole, with no line end trimmed.
    if (const char* password = std::getenv("QUILLO_CLUSTER_PASSWORD");
        password && *password && !passwordFileGiven && !options.Cluster.empty())
        options.ClusterPassword = password;
    // With both listen options the server listens on both; with neither, the plain default
    // remains.
    if (tlsGiven && !plainGiven)
        options.ListenPlain = false;
    return result;
}

// The defaults quoted in this text are typed by hand: change them together with the initializers
// in TServerOptions.
std::string UsageText()
{
    return "Usage: quillo-server [options]\n"
           "The Quillo 2000 chat server: one main channel, the frames the client speaks.\n"
           "\n"
           "  --listen ADDR:PORT      address and port to listen on (default 127.0.0.1:10543;\n"
           "                          port 0 picks a free one; [::1]:PORT for IPv6)\n"
           "  --idle-timeout SECONDS  drop a logged-in client silent this long (default 180)\n"
           "  --login-timeout SECONDS close a connection that has not logged in by then (default 30)\n"
           "  --frame-timeout SECONDS close a connection that begins a frame and does not end it\n"
           "                          within this (default 30)\n"
           "  --threads N             event loops, one thread each (default 4)\n"
           "  --max-nick BYTES        longest nick name accepted (default 64)\n"
           "  --max-avatar BYTES      longest avatar name accepted (default 128)\n"
           "  --stall-timeout SECONDS drop a client whose queue made no progress this long (default 30)\n"
           "  --line-rate N           lines a client may send per second after its burst (default 200)\n"
           "  --line-burst N          lines a client may send at once (default 400)\n"
           "  --queue-limit MB        drop a client with this much queued for it (default 16)\n"
           "  --queue-ceiling MB      all clients' queues together; near it senders are held (default 1024)\n"
           "  --listen-tls ADDR:PORT  also (or, without --listen, only) listen for TLS connections\n"
           "  --tls-cert FILE         the certificate in PEM, followed by its chain\n"
           "  --tls-key FILE          the certificate's private key in PEM\n"
           "  --max-per-address N     connections from one address at once (default 20; 0: no limit)\n"
           "  --max-connect-rate N    new connections per second from one address (default 10; 0: no limit)\n"
           "  --limit-loopback        apply the two limits above to loopback addresses too\n"
           "  --max-connections N     all connections together (default: what the descriptor\n"
           "                          limit allows, less a reserve)\n"
           "  --cluster URL           share one chat with other nodes through Redis:\n"
           "                          redis://HOST:PORT or unix:PATH\n"
           "  --cluster-password-file FILE\n"
           "                          the Redis password: the first line of FILE (or set\n"
           "                          QUILLO_CLUSTER_PASSWORD; never on the command line)\n"
           "  --node NAME             this node's name in the cluster (default: host:address:port)\n"
           "  --help                  show this text\n"
           "\n"
           "Prints one line when it is ready. SIGINT or SIGTERM: every client is told the server is\n"
           "shutting down, then the server exits with status 0. SIGHUP: the TLS certificate and key\n"
           "are read again; if that fails, the old ones stay and the reason goes to standard error.\n";
}
