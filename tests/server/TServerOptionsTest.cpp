/*
 * Checks how ParseCommandLine turns arguments into TServerOptions: the defaults, the values it
 * converts, the command lines it refuses with std::invalid_argument, and where the cluster
 * password comes from. Most cases are pure calls on literal arguments. The password test also
 * writes a temporary file and sets an environment variable, both shared by its later steps, so the
 * order of those steps matters.
 */
#include "TServerOptions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace {
using namespace std::chrono_literals;

// Drops the Help flag, for the cases that look only at the options.
TServerOptions Parse(std::vector<std::string_view> args)
{
    return ParseCommandLine(args).Options;
}

TEST(TServerOptionsTest, DefaultsListenOnLoopbackOnly)
{
    const TCommandLine line = ParseCommandLine({});
    EXPECT_FALSE(line.Help);
    EXPECT_EQ(line.Options.Address, "127.0.0.1");
    EXPECT_EQ(line.Options.Port, 10543);
    EXPECT_EQ(line.Options.IdleTimeout, 180s);
    EXPECT_EQ(line.Options.LoginTimeout, 30s);
    EXPECT_EQ(line.Options.FrameTimeout, 30s);
    EXPECT_TRUE(ParseCommandLine({"--help"}).Help);
}

TEST(TServerOptionsTest, AcceptedValues)
{
    // Time-outs are given in seconds and may have a fraction: "2.5" becomes 2500ms and "0.25"
    // becomes 250ms.
    const TServerOptions options =
        Parse({"--listen", "0.0.0.0:4000", "--idle-timeout", "2.5", "--login-timeout", "1", "--threads", "3",
               "--frame-timeout", "0.25"});
    EXPECT_EQ(options.Address, "0.0.0.0");
    EXPECT_EQ(options.Port, 4000);
    EXPECT_EQ(options.IdleTimeout, 2500ms);
    EXPECT_EQ(options.LoginTimeout, 1000ms);
    EXPECT_EQ(options.Threads, 3);
    EXPECT_EQ(options.FrameTimeout, 250ms);
    // The brackets only keep the colons of an IPv6 address apart from the port, and are gone from
    // the stored address.
    EXPECT_EQ(Parse({"--listen", "[::1]:0"}).Address, "::1");
    EXPECT_TRUE(Parse({}).Cluster.empty()); // a server alone unless told
    const TServerOptions node = Parse({"--cluster", "redis://10.0.0.5:6379", "--node", "east-1"});
    EXPECT_EQ(node.Cluster, "10.0.0.5:6379");
    EXPECT_EQ(node.Node, "east-1");
    EXPECT_EQ(Parse({"--cluster", "unix:/run/redis.sock"}).Cluster, "unix:/run/redis.sock");

    // Both queue options count in units of 2^20 bytes: "8" is stored as 8388608 and "512" as
    // 536870912.
    const TServerOptions limits =
        Parse({"--max-nick", "10", "--max-avatar", "20", "--stall-timeout", "5", "--queue-limit", "8",
               "--queue-ceiling", "512", "--line-rate", "30", "--line-burst", "60"});
    EXPECT_EQ(limits.MaxNickBytes, 10u);
    EXPECT_EQ(limits.MaxAvatarBytes, 20u);
    EXPECT_EQ(limits.StallTimeout, 5s);
    EXPECT_EQ(limits.MaxQueuedBytes, 8u << 20);
    EXPECT_EQ(limits.MaxTotalQueuedBytes, std::size_t{512} << 20);
    EXPECT_EQ(limits.LineRate, 30);
    EXPECT_EQ(limits.LineBurst, 60u);

    // Zero is accepted for the per-address limit, though RefusedValues shows -1 refused there and
    // 0 refused for --line-rate.
    const TServerOptions open = Parse({"--max-per-address", "0", "--max-connect-rate", "5",
                                       "--limit-loopback", "--max-connections", "900"});
    EXPECT_EQ(open.MaxPerAddress, 0u);
    EXPECT_EQ(open.ConnectRate, 5);
    EXPECT_TRUE(open.LimitLoopback);
    EXPECT_EQ(open.MaxConnections, 900u);

    // TLS alone turns the plain port off; both given keeps both.
    const TServerOptions tls =
        Parse({"--listen-tls", "0.0.0.0:7000", "--tls-cert", "c.pem", "--tls-key", "k.pem"});
    EXPECT_FALSE(tls.ListenPlain);
    EXPECT_EQ(tls.TlsAddress, "0.0.0.0");
    EXPECT_EQ(tls.TlsPort, 7000);
    EXPECT_EQ(tls.TlsCertFile, "c.pem");
    EXPECT_TRUE(
        Parse({"--listen-tls", "[::]:7000", "--tls-cert", "c", "--tls-key", "k", "--listen", "127.0.0.1:1"})
            .ListenPlain);
    EXPECT_TRUE(ParseCommandLine({}).Options.ListenPlain);
}

TEST(TServerOptionsTest, RefusedValues)
{
    // Each row must throw as a whole. Some values sit just past a bound, such as port 65536, which
    // no longer fits in 16 bits. Other rows are well formed but incomplete, such as a TLS listener
    // without its key, or a certificate and key without a listener. Port 0 is refused for a
    // cluster, although --listen takes it.
    const std::vector<std::vector<std::string_view>> cases = {
        {"--listen"},
        {"--listen", "127.0.0.1"},
        {"--listen", "127.0.0.1:"},
        {"--listen", "127.0.0.1:65536"},
        {"--listen", "127.0.0.1:12x"},
        {"--listen", "localhost:10543"},
        {"--idle-timeout", "0"},
        {"--idle-timeout", "-3"},
        {"--login-timeout", "soon"},
        {"--frame-timeout", "0"},
        {"--threads", "0"},
        {"--threads", "two"},
        {"--port", "1"},
        {"--max-nick", "0"},
        {"--max-nick", "4097"},
        {"--max-avatar", "-1"},
        {"--queue-limit", "1.5"},
        {"--queue-ceiling", ""},
        {"--line-rate", "0"},
        {"--max-per-address", "-1"},
        {"--max-connect-rate", "1.5"},
        {"--listen-tls", "127.0.0.1:7000"},
        {"--listen-tls", "127.0.0.1:7000", "--tls-cert", "c.pem"},
        {"--tls-cert", "c.pem", "--tls-key", "k.pem"},
        {"--listen-tls", "nowhere", "--tls-cert", "c.pem", "--tls-key", "k.pem"},
        {"--cluster", "10.0.0.5:6379"},
        {"--cluster", "redis://10.0.0.5"},
        {"--cluster", "redis://:6379"},
        {"--cluster", "redis://h:0"},
        {"--cluster", "unix:"},
        {"--cluster", "rediss://10.0.0.5:6380"},
        {"--cluster", "redis://:secret@10.0.0.5:6379"},
        {"--cluster", "unix:/run/r.sock", "--cluster-password", "secret"},
        {"--cluster", "unix:/run/r.sock", "--cluster-password=secret"},
        {"--cluster", "unix:/run/r.sock", "--cluster-password-file", "/nonexistent/password"},
        {"--cluster", "unix:/run/r.sock", "--cluster-password-file", ""},
        {"--node", ""},
        {"--node", "two words"},
    };
    for (const auto& args : cases) {
        // Only the last argument is shown on a failure, so rows with the same ending look alike in
        // the output. back() also needs every row to hold at least one argument.
        SCOPED_TRACE(args.back());
        EXPECT_THROW(ParseCommandLine(args), std::invalid_argument);
    }
}
TEST(TServerOptionsTest, ClusterPasswordFromFileOrEnvironment)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    struct TCase
    {
        std::string Text;
        std::string Password; // empty: refused
    };
    // Only the first line counts, without its line ending, be it \n or \r\n. Spaces around the
    // password are kept as part of it. An empty first line is refused even when text follows, as
    // in "\nlater\n".
    const std::vector<TCase> cases = {
        {"s3cret\n", "s3cret"},     {"s3cret", "s3cret"}, {"two words\r\nnext line\n", "two words"},
        {" spaced \n", " spaced "}, {"\nlater\n", ""},    {"", ""},
    };
    // The process id keeps test processes running at the same time from writing over each other's
    // file.
    const std::string path = (folder / ("quillo-password-" + std::to_string(getpid()))).string();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        // The temporary stream closes at the end of this statement, so the text is on file before
        // the parser reads it. Opening it again truncates what the previous case left, and binary
        // mode keeps \r\n as written.
        std::ofstream(path, std::ios::binary) << c.Text;
        const std::vector<std::string_view> args = {"--cluster", "unix:/r.sock", "--cluster-password-file",
                                                    path};
        if (c.Password.empty())
            EXPECT_THROW(ParseCommandLine(args), std::invalid_argument);
        else
            EXPECT_EQ(ParseCommandLine(args).Options.ClusterPassword, c.Password);
    }
    EXPECT_THROW(ParseCommandLine({"--cluster-password-file", path}), std::invalid_argument);
    std::filesystem::remove(path);
    // EXPECT_THROW would check only the type, so the exception is caught by hand to look at its
    // text. The refusal must not repeat the password, since error messages tend to end up in logs.
    try {
        ParseCommandLine({"--cluster", "unix:/r.sock", "--cluster-password", "hunter2"});
        ADD_FAILURE();
    } catch (const std::invalid_argument& error) {
        EXPECT_EQ(std::string(error.what()).find("hunter2"), std::string::npos);
    }
    // Here the message must help the user onward, by naming the tunnel and the document to read.
    try {
        ParseCommandLine({"--cluster", "rediss://10.0.0.5:6380"});
        ADD_FAILURE();
    } catch (const std::invalid_argument& error) {
        EXPECT_NE(std::string(error.what()).find("TLS tunnel"), std::string::npos);
        EXPECT_NE(std::string(error.what()).find("server/README.md"), std::string::npos);
    }

    // The last argument replaces any value inherited from the shell. The variable holds for the
    // whole process and stays set through the next three checks, until unsetenv below.
    setenv("QUILLO_CLUSTER_PASSWORD", "from env", 1);
    EXPECT_EQ(Parse({"--cluster", "unix:/r.sock"}).ClusterPassword, "from env");
    EXPECT_TRUE(Parse({}).ClusterPassword.empty()); // a server alone has no use for it
    std::ofstream(path) << "from file\n";
    // With both sources present, the file wins over the environment.
    EXPECT_EQ(Parse({"--cluster", "unix:/r.sock", "--cluster-password-file", path}).ClusterPassword,
              "from file");
    std::filesystem::remove(path);
    unsetenv("QUILLO_CLUSTER_PASSWORD");
    // Without either source a cluster is still accepted, with an empty password. This check needs
    // the variable removed first.
    EXPECT_TRUE(Parse({"--cluster", "unix:/r.sock"}).ClusterPassword.empty());
}
} // namespace
