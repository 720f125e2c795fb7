/*
 * Asks whether to trust a server certificate and hands the answer to a callback. Ask fills the
 * labels, keeps the callback and returns at once; whichever way the dialog ends, finished leads to
 * Answered, which calls it. One dialog serves question after question, with one callback held at a
 * time.
 */
#include "TfrmTrustCertificate.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmTrustCertificate::TfrmTrustCertificate(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Сертификат сервера"));
    auto* layout = new QVBoxLayout(this);
    lblQuestion = new QLabel(this);
    lblQuestion->setWordWrap(true);
    // Plain text, because names out of a certificate could otherwise be read as markup.
    lblQuestion->setTextFormat(Qt::PlainText);
    lblFingerprint = new QLabel(this);
    lblFingerprint->setTextFormat(Qt::PlainText);
    lblFingerprint->setWordWrap(true);
    lblFingerprint->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    lblFingerprint->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto* advice =
        new QLabel(QStringLiteral("Сверьте отпечаток с тем, что сообщил владелец сервера. Доверять "
                                  "этому сертификату для этого сервера?"),
                   this);
    advice->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(this);
    btnTrust = buttons->addButton(QStringLiteral("Доверять"), QDialogButtonBox::AcceptRole);
    btnRefuse = buttons->addButton(QStringLiteral("Отклонить"), QDialogButtonBox::RejectRole);
    // An auto-default button becomes the default when it gets the focus; without that, Enter stays
    // with refusing.
    btnTrust->setAutoDefault(false);
    btnRefuse->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(lblQuestion);
    layout->addWidget(lblFingerprint);
    layout->addWidget(advice);
    layout->addWidget(buttons);
    connect(this, &QDialog::finished, this, &TfrmTrustCertificate::Answered);
}

void TfrmTrustCertificate::Ask(const TCertificateQuestion& question, std::function<void(bool)> answer)
{
    // An earlier question still open is dropped, and its callback is never called.
    Withdraw();
    // The four values go in by one arg call, so a "%2" inside one of them is not filled in turn.
    lblQuestion->setText(
        QStringLiteral("Сертификат сервера %1 не прошёл проверку:\n%2\n\nВыдан для: %3\nКем "
                       "выдан: %4\n\nОтпечаток SHA-256:")
            .arg(question.Server, question.Problems.join(u'\n'), question.Subject, question.Issuer));
    lblFingerprint->setText(question.Fingerprint);
    FAnswer = std::move(answer);
    show();
    raise();
    activateWindow();
    btnRefuse->setFocus();
}

void TfrmTrustCertificate::Withdraw()
{
    // Emptied before reject(), which emits finished: Answered then finds no callback, and a
    // withdrawn question does not count as refused.
    FAnswer = {};
    if (isVisible())
        reject();
}

void TfrmTrustCertificate::Answered(int result)
{
    // Taken first: the answer may ask the next question.
    if (std::function<void(bool)> answer = std::exchange(FAnswer, {}))
        answer(result == QDialog::Accepted);
}
