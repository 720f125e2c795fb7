#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// What the user is shown about a server certificate that did not verify.
struct TCertificateQuestion
{
    QString Server;      // "host:port"
    QString Fingerprint; // SHA-256, upper-case hex pairs joined by colons
    QString Subject;
    QString Issuer;
    QStringList Problems;
};

// Asks the user whether to trust a certificate for a server. The chat client defines it and the
// window layer answers it, so the client needs no widgets.
class TCertificatePrompt
{
public:
    virtual ~TCertificatePrompt() = default;
    // Returns at once; `answer` comes later, at most once, true to trust the certificate.
    virtual void Ask(const TCertificateQuestion& question, std::function<void(bool)> answer) = 0;
    // The connection is gone: the question goes away and is never answered.
    virtual void Withdraw() = 0;
};
