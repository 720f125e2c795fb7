// The chat client over TLS against a Qt TLS server on loopback, with certificates made for the run.
#include "Codec.h"
#include "Printers.h"
#include "TCertificatePrompt.h"
#include "TClientChat.h"
#include "TLoopbackPeer.h"
#include "TOptions.h"
#include "TTcpConnection.h"
#include "TTlsPeer.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {
constexpr int kTimeout = TLoopbackPeer::kTimeoutMs;

// The casts keep each number one raw byte: Head(3, 1) is the two bytes 03 01, not the text "31".
QByteArray Head(int frameClass, int code)
{
    return QByteArray(1, char(frameClass)) + char(code);
}

// Answers nothing by itself: the test answers through the callback it kept.
class TFakePrompt : public TCertificatePrompt
{
public:
    // Returns without calling the callback, so the attempt stays open until the test calls Answer.
    // A second question replaces Answer, while Questions keeps both.
    void Ask(const TCertificateQuestion& question, std::function<void(bool)> answer) override
    {
        Questions.push_back(question);
        Answer = std::move(answer);
    }
    // Only counts. Answer stays callable, which lets a test answer after the question was
    // withdrawn.
    void Withdraw() override { ++Withdrawn; }

    std::vector<TCertificateQuestion> Questions;
    std::function<void(bool)> Answer;
    int Withdrawn = 0;
};

// The order of the members matters. Options takes its path from Dir, Client holds pointers to
// Options and Prompt and so must be destroyed before them, and the spies need a constructed
// Client.
class TClientChatTlsTest : public testing::Test
{
protected:
    // The settings file lives in a fresh temporary directory, so no test sees a fingerprint
    // another one stored.
    TClientChatTlsTest() : Options(Dir.filePath("Quillo2000.ini"))
    {
        Options.SetValue("Chat|NickName", "nick");
        Client.Options = &Options;
        Client.CertificatePrompt = &Prompt;
        Client.Authorities = {Certificates().Certificate("ca.pem")};
        QObject::connect(&Client, &TClientChat::OnMessage,
                         [this](TClientChat*, const QString& text, TMessageKind) { Messages << text; });
    }

    void ConnectTo(TTlsPeer& peer, const QString& host)
    {
        Options.SetValue("Chat|AddressServer", QString("tls://%1:%2").arg(host).arg(peer.Port()));
        Client.Connect();
    }
    // The key a fingerprint is stored under when the client connects to localhost. A test that
    // uses another host has to build its own key.
    QString Server(const TTlsPeer& peer) const { return QString("localhost:%1").arg(peer.Port()); }

    // The login goes through and a line comes back: the connection works both ways.
    void ExpectOnline(TTlsPeer& peer)
    {
        ASSERT_TRUE(peer.WaitForClient());
        ASSERT_TRUE(peer.WaitForBytes(2));
        EXPECT_EQ(peer.Received.left(2), Head(3, 1));
        // The spy must exist before the reply is written. The client reads the reply only when the
        // event loop turns, which happens inside wait().
        QSignalSpy online(&Client, &TClientChat::OnConnect);
        peer.Client()->write(Head(3, 1) + "hello" + char(US) + Head(4, 2) + "over tls" + char(US));
        ASSERT_TRUE(online.wait(kTimeout));
        EXPECT_EQ(online.at(0).at(1).toString(), "127.0.0.1");
        EXPECT_TRUE(QTest::qWaitFor([this] { return Messages.contains("over tls"); }, kTimeout));
        EXPECT_TRUE(Client.IsEncrypted());
        // Drops the login bytes, so that the waits below can be met only by what SendLine sends.
        // The line may arrive in pieces, hence the second wait for its text.
        peer.Received.clear();
        Client.SendLine(mkBasic, "back");
        ASSERT_TRUE(peer.WaitForBytes(1));
        EXPECT_TRUE(QTest::qWaitFor([&] { return peer.Received.contains("back"); }, kTimeout));
    }

    // The disconnect may have been recorded before this is called, and QSignalSpy::wait() reports
    // only new signals, so the count is looked at first.
    void ExpectRefused(const QString& why)
    {
        ASSERT_TRUE(Disconnected.size() > 0 || Disconnected.wait(kTimeout));
        // value() gives an empty default when no error was recorded, so the comparison fails
        // instead of reading past the end.
        EXPECT_EQ(Errors.value(0).value(1).toString(), "10053");
        EXPECT_TRUE(Messages.filter(why).size() == 1) << Messages.join('\n').toStdString();
        EXPECT_FALSE(Client.IsEncrypted());
    }

    QTemporaryDir Dir;
    TOptions Options;
    TFakePrompt Prompt;
    TClientChat Client;
    QStringList Messages;
    QSignalSpy Errors{&Client, &TClientChat::OnError};
    QSignalSpy Disconnected{&Client, &TClientChat::OnDisconnect};
};

TEST_F(TClientChatTlsTest, VerifiedCertificateConnectsWithoutAsking)
{
    TTlsPeer peer("good.pem");
    ConnectTo(peer, "localhost");
    ExpectOnline(peer);
    EXPECT_TRUE(Prompt.Questions.empty());
    EXPECT_EQ(Options.TrustedCertificate(Server(peer)), "");
}

struct TUnverifiedCase
{
    const char* Name;
    const char* Certificate;
    const char* Host;
    // True empties Client.Authorities, so the client is not given the test authority and good.pem
    // has no issuer it knows.
    bool SystemAuthorities;
    const char* Problem; // part of Qt's words for it
};

class TUnverifiedTest : public TClientChatTlsTest, public testing::WithParamInterface<TUnverifiedCase>
{
};

// Each failure is put to the user with the certificate's fingerprint; "no" refuses, "yes" connects
// and remembers the fingerprint for this server only.
TEST_P(TUnverifiedTest, UserIsAskedAndTheAnswerHolds)
{
    const TUnverifiedCase& c = GetParam();
    if (c.SystemAuthorities)
        Client.Authorities.clear();
    const QString server = QString("%1:").arg(c.Host);
    // Refusal goes first: ExpectRefused reads the first error, wants exactly one matching message
    // and accepts a disconnect that is already recorded, so traces of an earlier round would
    // mislead it.
    for (const bool trust : {false, true}) {
        SCOPED_TRACE(trust ? "trusted" : "refused");
        TTlsPeer peer(c.Certificate);
        // Without this the second round's wait would end at once on the first round's question,
        // which names the old port.
        Prompt.Questions.clear();
        ConnectTo(peer, c.Host);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Prompt.Questions.empty(); }, kTimeout));
        // Points into the vector and is used until the round ends, so it relies on no second
        // question being added meanwhile.
        const TCertificateQuestion& question = Prompt.Questions.at(0);
        EXPECT_EQ(question.Fingerprint, Certificates().Fingerprint(c.Certificate));
        EXPECT_EQ(question.Server, server + QString::number(peer.Port()));
        EXPECT_TRUE(question.Problems.join(' ').contains(c.Problem, Qt::CaseInsensitive))
            << question.Problems.join('|').toStdString();
        Prompt.Answer(trust);
        if (!trust) {
            ExpectRefused(QString::fromUtf8("не принят"));
            EXPECT_EQ(Options.TrustedCertificate(question.Server), "");
            continue;
        }
        ExpectOnline(peer);
        EXPECT_EQ(Options.TrustedCertificate(question.Server), question.Fingerprint);
        Client.Disconnect();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Certificates, TUnverifiedTest,
    testing::Values(TUnverifiedCase{"WrongHostName", "good.pem", "127.0.0.1", false, "host name"},
                    TUnverifiedCase{"Expired", "expired.pem", "localhost", false, "expired"},
                    TUnverifiedCase{"SelfSigned", "self.pem", "localhost", false, "self-signed"},
                    TUnverifiedCase{"UnknownAuthority", "good.pem", "localhost", true, "issuer"}),
    [](const testing::TestParamInfo<TUnverifiedCase>& info) { return std::string(info.param.Name); });

// Stored under "localhost" but connected to as "LocalHost": the lookup must not depend on the case
// of the host.
TEST_F(TClientChatTlsTest, RememberedFingerprintConnectsWithoutAsking)
{
    TTlsPeer peer("self.pem");
    Options.TrustCertificate(Server(peer), Certificates().Fingerprint("self.pem"));
    ConnectTo(peer, "LocalHost");
    ExpectOnline(peer);
    EXPECT_TRUE(Prompt.Questions.empty());
}

// self.pem and self2.pem share key and subject, so this also shows that the whole certificate is
// compared, not just its key. The message has to show both fingerprints, and the stored one must
// survive the refusal.
TEST_F(TClientChatTlsTest, ChangedFingerprintIsRefusedWithoutAsking)
{
    TTlsPeer peer("self.pem");
    const QString remembered = Certificates().Fingerprint("self2.pem");
    Options.TrustCertificate(Server(peer), remembered);
    ConnectTo(peer, "localhost");
    ExpectRefused(QString::fromUtf8("изменился"));
    EXPECT_TRUE(Messages.filter(remembered).size() == 1);
    EXPECT_TRUE(Messages.filter(Certificates().Fingerprint("self.pem")).size() == 1);
    EXPECT_TRUE(Prompt.Questions.empty());
    EXPECT_EQ(Options.TrustedCertificate(Server(peer)), remembered);
}

TEST_F(TClientChatTlsTest, WithoutAPromptAnUnverifiedCertificateIsRefused)
{
    Client.CertificatePrompt = nullptr;
    TTlsPeer peer("self.pem");
    ConnectTo(peer, "localhost");
    ExpectRefused(QString::fromUtf8("не прошёл проверку"));
}

TEST_F(TClientChatTlsTest, QuestionLeftOpenIsWithdrawnWhenTheAttemptEnds)
{
    // Has to run out well before kTimeout, since the unanswered question would otherwise hold the
    // attempt open past the wait below.
    Client.LoginTimeout = 300;
    TTlsPeer peer("self.pem");
    ConnectTo(peer, "localhost");
    ASSERT_TRUE(Disconnected.wait(kTimeout));
    EXPECT_EQ(Errors.value(0).value(1).toString(), "10060");
    EXPECT_EQ(Prompt.Withdrawn, 1);
    // A late answer changes nothing.
    Prompt.Answer(true);
    EXPECT_EQ(Options.TrustedCertificate(Server(peer)), "");
    EXPECT_EQ(Client.IsEncrypted(), false);
}

// A server that answers the handshake in plain text ends the attempt at once, saying why.
TEST_F(TClientChatTlsTest, PlainServerOnATlsEntryFailsTheHandshake)
{
    TLoopbackPeer peer;
    Options.SetValue("Chat|AddressServer", QString("tls://127.0.0.1:%1").arg(peer.Port()));
    Client.Connect();
    ASSERT_TRUE(peer.WaitForClient());
    // The same login reply ExpectOnline sends, but outside TLS. The client is waiting for a
    // handshake record here, so it must not take this as a login.
    peer.Send(Head(3, 1) + "hello" + char(US));
    ExpectRefused(QString::fromUtf8("Ошибка TLS"));
    EXPECT_TRUE(Prompt.Questions.empty());
}

// Qt fails a connect to the broadcast address inside the call; the client hears of it only later,
// as it does of every failure.
TEST_F(TClientChatTlsTest, ImmediateFailureComesAfterConnectReturns)
{
    Options.SetValue("Chat|AddressServer", "tls://255.255.255.255:1");
    Client.Connect();
    // The event loop has not turned since Connect(), so a signal counted here could only have been
    // emitted inside the call.
    EXPECT_EQ(Errors.size(), 0);
    EXPECT_EQ(Disconnected.size(), 0);
    ASSERT_TRUE(Disconnected.wait(kTimeout));
    EXPECT_EQ(Errors.size(), 1);
}

TEST_F(TClientChatTlsTest, PlainEntryStaysPlain)
{
    TLoopbackPeer peer;
    Options.SetValue("Chat|AddressServer", "127.0.0.1");
    Client.Port = peer.Port();
    Client.Connect();
    ASSERT_TRUE(peer.WaitForClient());
    // The login head is readable on the wire as it stands; a TLS handshake would begin with
    // different bytes.
    EXPECT_EQ(peer.Take(2).left(2), Head(3, 1));
    EXPECT_FALSE(Client.IsEncrypted());
}

TEST_F(TClientChatTlsTest, MalformedEntriesFailAsAnAddressNotAvailable)
{
    for (const char* entry : {"tls://", "tls://host:0", "tls://host:65536", "tls://host:", "tls://a b",
                              "tls://[::1", "tls://host:12a"}) {
        SCOPED_TRACE(entry);
        // Keeps at(0) below on the error of the current entry rather than that of the first one.
        Errors.clear();
        Options.SetValue("Chat|AddressServer", entry);
        Client.Connect();
        ASSERT_TRUE(Errors.wait(kTimeout));
        EXPECT_EQ(Errors.at(0).at(1).toString(), "10049");
    }
}

// A reader that stops reading holds the sender back through TCP, as on a plain connection.
TEST(TTcpConnectionTlsTest, PausedReaderHoldsTheSenderBack)
{
    TTlsPeer peer("good.pem");
    TTcpConnection connection;
    QSignalSpy connected(&connection, &TTcpConnection::Connected);
    // No prompt is involved at this level, so the host must be the one good.pem names and its
    // authority must be passed in.
    connection.ConnectEncrypted("localhost", peer.Port(), {Certificates().Certificate("ca.pem")});
    ASSERT_TRUE(connected.wait(kTimeout));
    ASSERT_TRUE(peer.WaitForClient());
    connection.PauseReading(true);
    // More than the loopback buffers of both ends can take in.
    QByteArray stream(32 << 20, Qt::Uninitialized);
    // i * 7 alone repeats every 256 bytes. Adding i / 4096 shifts each 4 KiB block, so a lost or
    // swapped block shows: byte 0 is 0, byte 4096 is 1.
    for (qsizetype i = 0; i < stream.size(); ++i)
        stream[i] = char(i * 7 + i / 4096);
    peer.Client()->write(stream);
    QTest::qWait(300);
    EXPECT_LE(connection.BytesAvailable(), TTcpConnection::kReadAhead);
    // Unsent data may wait as plain text or already encrypted, so both queues are added up.
    EXPECT_GT(peer.Client()->bytesToWrite() + peer.Client()->encryptedBytesToWrite(), 0);
    // A real loop rather than QTest's, which sleeps between turns.
    QEventLoop loop;
    // Takes what was read ahead during the pause, for which ReadyRead may not be emitted again.
    QByteArray got = connection.ReadAll();
    QObject::connect(&connection, &TTcpConnection::ReadyRead, [&] {
        got += connection.ReadAll();
        if (got.size() >= stream.size())
            loop.quit();
    });
    // Ends the loop if the stream never completes, so the test fails on the comparison instead of
    // hanging.
    QTimer::singleShot(10 * kTimeout, &loop, &QEventLoop::quit);
    // Resumed only once the slot is connected, so no ReadyRead is missed.
    connection.PauseReading(false);
    loop.exec();
    // EXPECT_EQ would print both 32 MiB arrays on a mismatch.
    EXPECT_TRUE(got == stream);
}
} // namespace
