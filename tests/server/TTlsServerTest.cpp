/*
 * Runs a real server on a plain and a TLS port and checks how TLS clients chat, are refused, live
 * through a certificate reload and see a shutdown. The fixture makes an authority and a server
 * certificate for each test, and hands the server copies named live.pem and live.key, which a test
 * may overwrite. Whether a client trusts the right authority then shows which certificate the
 * server presents. Most checks read frames through TTestClient, whose constructor has already
 * finished the TLS handshake or recorded why it failed.
 */
#include "Codec.h"
#include "ExpectedFrames.h"
#include "Frames.h"
#include "TServerHarness.h"
#include "TTestClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <openssl/ssl.h>
#include <string>

namespace {
namespace fs = std::filesystem;

const std::string kFont = "Arial|0|10|b";

// Certificate authorities and server certificates made with the openssl program, in a folder of
// their own that goes with the test.
class TCertificates
{
public:
    TCertificates()
    {
        // mkdtemp overwrites the X characters in place with a unique ending, so it needs a
        // writable string.
        std::string pattern = (fs::temp_directory_path() / "quillo-tls-XXXXXX").string();
        FDir = mkdtemp(pattern.data());
    }
    ~TCertificates()
    {
        // The overload with an error code keeps a failed removal from throwing out of a
        // destructor.
        std::error_code ignored;
        fs::remove_all(FDir, ignored);
    }

    std::string Path(const std::string& name) const { return (FDir / name).string(); }

    void MakeAuthority(const std::string& name)
    {
        // With -nodes the key is written without a passphrase, so neither openssl nor the server
        // has to ask for one.
        Run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj '/CN=" +
            name + "' -keyout " + Path(name + ".key") + " -out " + Path(name + ".pem"));
    }

    // name.pem holds the certificate and then the authority's, as an ACME client writes a chain.
    void MakeServer(const std::string& name, const std::string& authority,
                    const std::string& host = "localhost")
    {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // openssl reads it. The name given here is the one a client's host check compares with.
        std::ofstream(Path(name + ".ext")) << "subjectAltName=DNS:" << host << "\n";
        Run("openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj '/CN=" + host +
            "' -keyout " + Path(name + ".key") + " -out " + Path(name + ".csr"));
        Run("openssl x509 -req -days 2 -in " + Path(name + ".csr") + " -CA " + Path(authority + ".pem") +
            " -CAkey " + Path(authority + ".key") + " -CAcreateserial -extfile " + Path(name + ".ext") +
            " -out " + Path(name + ".crt"));
        std::ofstream(Path(name + ".pem")) << Read(name + ".crt") << Read(authority + ".pem");
    }

    std::string Read(const std::string& name) const
    {
        std::ifstream in(Path(name));
        return {std::istreambuf_iterator<char>(in), {}};
    }

    void Copy(const std::string& from, const std::string& to) const
    {
        fs::copy_file(Path(from), Path(to), fs::copy_options::overwrite_existing);
    }

private:
    static void Run(const std::string& command)
    {
        // ASSERT_EQ returns from Run alone: a failed command marks the test as failed, but the
        // caller goes on to its next step.
        ASSERT_EQ(std::system((command + " 2>/dev/null").c_str()), 0) << command;
    }

    fs::path FDir;
};

class TTlsServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FCerts.MakeAuthority("ca");
        FCerts.MakeServer("server", "ca");
        // The server gets copies, so a test can replace the live pair and still have the original
        // files to copy from.
        FCerts.Copy("server.pem", "live.pem");
        FCerts.Copy("server.key", "live.key");
    }

    TServerOptions Options() const
    {
        TServerOptions options = TServerHarness::FastOptions();
        options.TlsCertFile = FCerts.Path("live.pem");
        options.TlsKeyFile = FCerts.Path("live.key");
        return options;
    }

    // Only CaFile is given; HostName keeps its default "localhost", the same name MakeServer puts
    // into certificates by default.
    TTlsPeer Peer(const std::string& authority = "ca") const { return {FCerts.Path(authority + ".pem")}; }

    TCertificates FCerts;
};

TEST_F(TTlsServerTest, TlsAndPlainClientsShareOneChat)
{
    TServerHarness server(Options());
    TTestClient ann(server.Port());
    ann.Login("Ann");
    TTestClient bob(server.TlsPort(), Peer());
    ASSERT_EQ(bob.HandshakeError(), "");
    const auto bobLogin = bob.Login("Bob");
    ASSERT_EQ(bobLogin.size(), 4u);
    // Ann logged in first and has number 1, Bob has 2; the private messages below address them by
    // these numbers.
    EXPECT_EQ(bobLogin[2], Frame(4, 9,
                                 std::string("Ann") + GS + "1" + GS + "cat.gif" + GS + "o" + RS + "Bob" + GS +
                                     "2" + GS + "cat.gif" + GS + "o"));
    // Reads Ann past the new list, so she has seen Bob enter before the talk starts.
    ASSERT_TRUE(ann.ReadUntil(4, 9));

    ann.Send(BuildLine(mkBasic, kFont, "Ann", "from plain"));
    EXPECT_TRUE(bob.WaitFor(Frame(4, 1, kFont + GS + "Ann: from plain")));
    bob.Send(BuildLine(mkBasic, kFont, "Bob", "from TLS"));
    EXPECT_TRUE(ann.WaitFor(Frame(4, 1, kFont + GS + "Bob: from TLS")));
    // Sent to number 1, the message reaches Ann marked with 2: the recipient's number gives way to
    // the sender's.
    bob.Send(BuildPrivate("1", "to plain"));
    EXPECT_TRUE(ann.WaitFor(Frame(4, 6, "2" + Rs + "to plain")));
    ann.Send(BuildPrivate("2", "to TLS"));
    EXPECT_TRUE(bob.WaitFor(Frame(4, 6, "1" + Rs + "to TLS")));

    // Many lines at once: full records, split and joined anywhere, arrive whole and in order.
    std::string burst;
    for (int i = 0; i < 2000; ++i)
        burst += BuildLine(mkBasic, kFont, "Ann", "line " + std::to_string(i));
    ann.Send(burst);
    EXPECT_TRUE(bob.WaitFor(Frame(4, 1, kFont + GS + "Ann: line 1999")));
    const auto received = bob.Received();
    EXPECT_EQ(std::count_if(received.begin(), received.end(),
                            [](const std::string& f) { return f.find("Ann: line ") != std::string::npos; }),
              2000);
}

TEST_F(TTlsServerTest, WrongSpeakersAreClosedPromptly)
{
    TServerOptions options = Options();
    // Shortened so that a silent connection is dropped well inside the 1500 ms allowed to each
    // case.
    options.LoginTimeout = 400ms;
    TServerHarness server(options);
    const struct
    {
        const char* Name;
        // A function, not a ready result, so that the connecting and the handshake fall inside the
        // measured time.
        std::function<bool()> ClosedInTime;
    } cases[] = {
        {"plain client on the TLS port",
         [&] {
             // A plain login is no TLS record, so the connection must end without a single frame
             // coming back.
             TTestClient client(server.TlsPort());
             client.Send(BuildLogin("Ann", "cat.gif", "", ""));
             return client.WaitClosed(1s) && client.Received().empty();
         }},
        {"TLS client on the plain port",
         [&] {
             // The constructor blocks in the handshake until the plain port gives up on it, so the
             // outcome is known as soon as it returns.
             TTestClient client(server.Port(), Peer());
             return !client.HandshakeError().empty();
         }},
        {"handshake never begun",
         [&] {
             // Sends nothing at all, so only the server's own time limit can end this connection.
             TTestClient client(server.TlsPort());
             return client.WaitClosed(1500ms);
         }},
        {"TLS 1.1",
         [&] {
             TTlsPeer old = Peer();
             old.MaxVersion = TLS1_1_VERSION;
             TTestClient client(server.TlsPort(), old);
             return !client.HandshakeError().empty();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto begun = std::chrono::steady_clock::now();
        EXPECT_TRUE(c.ClosedInTime());
        EXPECT_LT(std::chrono::steady_clock::now() - begun, 1500ms);
    }
    // The server is none the worse for them.
    TTestClient ann(server.TlsPort(), Peer());
    EXPECT_EQ(ann.Login("Ann").size(), 4u);
}

TEST_F(TTlsServerTest, ARefusedTlsClientReadsWhy)
{
    TServerOptions options = Options();
    // Ann stays connected and uses up the one place; LimitLoopback makes the limit count for
    // loopback addresses as well.
    options.MaxPerAddress = 1;
    options.LimitLoopback = true;
    TServerHarness server(options);
    TTestClient ann(server.TlsPort(), Peer());
    ann.Login("Ann");
    TTestClient bob(server.TlsPort(), Peer());
    // The handshake has to succeed although Bob is refused, because the reason reaches him as a
    // frame inside the TLS stream.
    ASSERT_EQ(bob.HandshakeError(), "");
    EXPECT_EQ(bob.ReadFrame(), Frame(20, 1, "Too many connections from your address (the limit is 1)."));
    EXPECT_TRUE(bob.WaitClosed());
}

TEST_F(TTlsServerTest, AReloadTakesTheNewCertificateWithoutDroppingAnyone)
{
    TServerHarness server(Options());
    TTestClient ann(server.TlsPort(), Peer());
    ann.Login("Ann");

    // A renewal from another authority, written over the files in place.
    FCerts.MakeAuthority("ca2");
    FCerts.MakeServer("renewed", "ca2");
    FCerts.Copy("renewed.pem", "live.pem");
    FCerts.Copy("renewed.key", "live.key");
    // An empty string means the reload succeeded; otherwise the text tells what went wrong.
    EXPECT_EQ(server.ReloadTls(), "");

    TTestClient bob(server.TlsPort(), Peer("ca2"));
    ASSERT_EQ(bob.HandshakeError(), "");
    bob.Login("Bob");
    // A client that trusts only the first authority must now fail, which proves that the old
    // certificate is no longer presented. Ann's session began under it and goes on.
    EXPECT_FALSE(TTestClient(server.TlsPort(), Peer("ca")).HandshakeError().empty());
    ann.Send(BuildLine(mkBasic, kFont, "Ann", "still here"));
    EXPECT_TRUE(bob.WaitFor(Frame(4, 1, kFont + GS + "Ann: still here")));

    // Broken files: the reload says why and the pair in use stays.
    const struct
    {
        const char* Name;
        std::string Cert;
        std::string Key;
        std::string Says;
    } broken[] = {
        {"key of another certificate", "renewed.pem", "server.key", "live.key"},
        {"not a certificate", "renewed.ext", "renewed.key", "live.pem"},
        {"no key", "renewed.pem", "", "live.key"},
    };
    for (const auto& c : broken) {
        SCOPED_TRACE(c.Name);
        // Both live files are set anew in each round, so no case depends on what the one before
        // left behind. In the first, the renewed certificate meets the first server's key, and the
        // message must name live.key.
        FCerts.Copy(c.Cert, "live.pem");
        if (c.Key.empty())
            std::filesystem::remove(FCerts.Path("live.key"));
        else
            FCerts.Copy(c.Key, "live.key");
        const std::string says = server.ReloadTls();
        EXPECT_NE(says.find(c.Says), std::string::npos) << says;
        // Cid trusts only the second authority, so a good handshake shows that the renewed pair is
        // still in use after the failed reload.
        TTestClient cid(server.TlsPort(), Peer("ca2"));
        EXPECT_EQ(cid.HandshakeError(), "");
    }
    // Ann has not read since her login, so her own earlier line is still waiting; reading it shows
    // that her connection outlived the reloads.
    EXPECT_TRUE(ann.WaitFor(Frame(4, 1, kFont + GS + "Ann: still here")));
    ann.Send(BuildLine(mkBasic, kFont, "Ann", "after all that"));
    EXPECT_TRUE(bob.WaitFor(Frame(4, 1, kFont + GS + "Ann: after all that")));
}
} // namespace

namespace {
TEST_F(TTlsServerTest, ShutdownTellsTlsClientsAndDoesNotWaitOnUnfinishedHandshakes)
{
    TServerHarness server(Options());
    TTestClient ann(server.TlsPort(), Peer());
    ann.Login("Ann");
    TTestClient silent(server.TlsPort());        // TCP only: its handshake never begins
    TTestClient fresh(server.TlsPort(), Peer()); // handshake done, no login yet
    ASSERT_EQ(fresh.HandshakeError(), "");
    ASSERT_TRUE(server.ShutdownAndWait(5s));
    // Pointers, because a list of clients would have to copy them and their sockets cannot be
    // copied.
    for (TTestClient* client : {&ann, &fresh}) {
        EXPECT_TRUE(client->WaitFor(Frame(20, 1, "The server is shutting down.")));
        EXPECT_TRUE(client->WaitClosed());
    }
    // Without a handshake there is no TLS session to carry the notice, so only the closing is
    // expected here.
    EXPECT_TRUE(silent.WaitClosed());
}
} // namespace
