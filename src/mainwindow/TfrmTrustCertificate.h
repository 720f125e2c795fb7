#pragma once

#include "TCertificatePrompt.h"

#include <QDialog>

class QLabel;
class QPushButton;

// The question about a server certificate that did not verify. Not modal, so the window stays usable
// while the user compares the fingerprint; refusing is the default, as is closing it.
class TfrmTrustCertificate : public QDialog, public TCertificatePrompt
{
    Q_OBJECT

public:
    explicit TfrmTrustCertificate(QWidget* owner);

    void Ask(const TCertificateQuestion& question, std::function<void(bool)> answer) override;
    void Withdraw() override;

    QLabel* lblQuestion;
    QLabel* lblFingerprint;
    QPushButton* btnTrust;
    QPushButton* btnRefuse;

private:
    void Answered(int result);

    std::function<void(bool)> FAnswer;
};
