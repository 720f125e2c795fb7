#pragma once

#include <QByteArray>
#include <QObject>
#include <QSslCertificate>
#include <QSslServer>
#include <QSslSocket>
#include <QStringList>
#include <QTemporaryDir>

// A certificate authority and server certificates made once per run with the openssl program:
// "ca.pem"; "good.pem" from it for localhost; "expired.pem" the same, expired; "self.pem" and
// "self2.pem" self-signed for localhost. All share the key "server.key".
class TCertificates
{
public:
    TCertificates();

    QString Path(const QString& name) const { return FDir.filePath(name); }
    QSslCertificate Certificate(const QString& name) const;
    // SHA-256 as openssl prints it: "AB:CD:...".
    QString Fingerprint(const QString& name) const;

private:
    QString Run(const QStringList& arguments) const;
    void Write(const QString& name, const QByteArray& text) const;

    QTemporaryDir FDir;
};

const TCertificates& Certificates();

// The server side of a TLS test: accepts one client on loopback presenting `certificate` and records
// what it receives. Every wait is bounded.
class TTlsPeer : public QObject
{
public:
    static constexpr int kTimeout = 5000;

    explicit TTlsPeer(const QString& certificate);

    quint16 Port() const { return FServer.serverPort(); }
    bool WaitForClient();
    bool WaitForBytes(int count);
    QSslSocket* Client() const { return FClient; }

    QByteArray Received;

private:
    QSslServer FServer;
    QSslSocket* FClient = nullptr;
};
