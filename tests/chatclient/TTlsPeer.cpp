/*
 * Makes throwaway certificates by running the openssl program in a temporary directory, and serves
 * them from a Qt TLS server on loopback. The set is built on the first call of Certificates() and
 * shared for the rest of the run. A TTlsPeer joins one certificate to the common server key,
 * listens on a free port and gathers decrypted bytes in Received. That happens only while the
 * event loop turns, which the two waits see to.
 */
#include "TTlsPeer.h"

#include <QFile>
#include <QProcess>
#include <QSslKey>
#include <QTest>

#include <gtest/gtest.h>

TCertificates::TCertificates()
{
    Run({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
         "ca.key", "-out", "ca.pem", "-subj", "/CN=Test CA", "-days", "30", "-addext",
         "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
    Run({"req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
         "server.key", "-out", "server.csr", "-subj", "/CN=localhost", "-addext",
         "subjectAltName=DNS:localhost"});
    // "openssl ca" rather than "x509 -req": only it takes a start and end date, for the expired one.
    Write("ca.cnf", "[ca]\ndefault_ca=d\n[d]\ndatabase=index.txt\nnew_certs_dir=.\nserial=serial\n"
                    "default_md=sha256\npolicy=p\ncopy_extensions=copy\nunique_subject=no\n"
                    "[p]\ncommonName=supplied\n");
    // "openssl ca" needs its database to exist, even empty, and a serial to start from: good.pem
    // gets 01, expired.pem 02.
    Write("index.txt", "");
    Write("serial", "01\n");
    const QStringList sign = {"ca",         "-config", "ca.cnf", "-batch",   "-notext", "-in",
                              "server.csr", "-cert",   "ca.pem", "-keyfile", "ca.key"};
    Run(sign + QStringList{"-out", "good.pem", "-days", "30"});
    Run(sign +
        QStringList{"-out", "expired.pem", "-startdate", "20200101000000Z", "-enddate", "20200201000000Z"});
    // Same key and subject, but openssl picks a random serial for each, so the fingerprints
    // differ.
    for (const char* name : {"self.pem", "self2.pem"})
        Run({"req", "-x509", "-key", "server.key", "-out", name, "-subj", "/CN=localhost", "-days", "30",
             "-addext", "subjectAltName=DNS:localhost"});
}

QSslCertificate TCertificates::Certificate(const QString& name) const
{
    // A missing or unreadable file gives a null certificate.
    return QSslCertificate::fromPath(Path(name)).value(0);
}

QString TCertificates::Fingerprint(const QString& name) const
{
    // openssl prints a label, "=", then the fingerprint and a newline; only the part after "=" is
    // kept.
    return Run({"x509", "-in", name, "-noout", "-fingerprint", "-sha256"}).section(u'=', 1).trimmed();
}

QString TCertificates::Run(const QStringList& arguments) const
{
    QProcess openssl;
    openssl.setWorkingDirectory(FDir.path());
    openssl.start("openssl", arguments);
    // False also when openssl could not be started. The failure is recorded and the output
    // returned all the same, so the caller goes on.
    const bool done = openssl.waitForFinished(30000) && openssl.exitCode() == 0;
    EXPECT_TRUE(done) << arguments.join(' ').toStdString() << openssl.readAllStandardError().toStdString();
    return QString::fromLatin1(openssl.readAllStandardOutput());
}

void TCertificates::Write(const QString& name, const QByteArray& text) const
{
    QFile file(Path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

const TCertificates& Certificates()
{
    static const TCertificates certificates;
    return certificates;
}

TTlsPeer::TTlsPeer(const QString& certificate)
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(Certificates().Certificate(certificate));
    QFile key(Certificates().Path("server.key"));
    EXPECT_TRUE(key.open(QIODevice::ReadOnly));
    // The algorithm must match the "ec" keys made above, or the key does not load.
    config.setPrivateKey(QSslKey(&key, QSsl::Ec));
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    FServer.setSslConfiguration(config);
    FServer.listen(QHostAddress::LocalHost, 0);
    connect(&FServer, &QSslServer::pendingConnectionAvailable, this, [this] {
        // QSslServer hands over a connection only once it is encrypted, so a set FClient means the
        // server's handshake is done.
        FClient = static_cast<QSslSocket*>(FServer.nextPendingConnection());
        connect(FClient, &QSslSocket::readyRead, this, [this] { Received += FClient->readAll(); });
    });
}

bool TTlsPeer::WaitForClient()
{
    return QTest::qWaitFor([this] { return FClient != nullptr; }, kTimeout);
}

bool TTlsPeer::WaitForBytes(int count)
{
    return QTest::qWaitFor([&] { return Received.size() >= count; }, kTimeout);
}
