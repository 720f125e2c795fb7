/*
 * Drives the certificate dialog the way a user would and records what its answer callback
 * receives. Ask takes a question and a callback, shows the window and returns at once, so the
 * tests work on the widgets directly after it. An answered question hides the window, while
 * Withdraw hides it without calling back. The tests share one constant question and read the
 * dialog's widgets as public members.
 */
#include "TfrmTrustCertificate.h"

#include "Printers.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {
const TCertificateQuestion kQuestion{
    "chat.example.org:10553", "AB:CD:EF", "chat.example.org", "Some CA", {"The certificate has expired"}};

struct TAnswerCase
{
    const char* Name;
    std::function<void(TfrmTrustCertificate&)> Act;
    bool Trusted;
};

// Only the trust button trusts: the default button, Escape and closing the window all refuse.
TEST(TfrmTrustCertificateTest, EveryWayOutAnswersOnce)
{
    const std::vector<TAnswerCase> cases = {
        {"trust", [](TfrmTrustCertificate& d) { d.btnTrust->click(); }, true},
        {"refuse", [](TfrmTrustCertificate& d) { d.btnRefuse->click(); }, false},
        {"enter", [](TfrmTrustCertificate& d) { QTest::keyClick(&d, Qt::Key_Return); }, false},
        {"escape", [](TfrmTrustCertificate& d) { QTest::keyClick(&d, Qt::Key_Escape); }, false},
        {"close", [](TfrmTrustCertificate& d) { d.close(); }, false},
    };
    // One dialog serves all the cases, so each later round also proves that Ask can reopen a
    // window that an earlier answer has closed.
    TfrmTrustCertificate dialog(nullptr);
    for (const TAnswerCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<bool> answers;
        dialog.Ask(kQuestion, [&](bool trust) { answers.push_back(trust); });
        ASSERT_TRUE(dialog.isVisible());
        EXPECT_FALSE(dialog.isModal()) << "the window must stay usable while the user checks";
        c.Act(dialog);
        EXPECT_EQ(answers, std::vector<bool>{c.Trusted});
        EXPECT_FALSE(dialog.isVisible());
        // click() reaches the button's handlers even on a hidden window. The count must stay at 1,
        // so the dialog has to let go of its callback once it has answered.
        dialog.btnTrust->click();
        EXPECT_EQ(answers.size(), 1u);
    }
}

TEST(TfrmTrustCertificateTest, ShowsTheServerTheProblemsAndTheFingerprint)
{
    TfrmTrustCertificate dialog(nullptr);
    dialog.Ask(kQuestion, [](bool) {});
    const QString text = dialog.lblQuestion->text();
    for (const QString& part : {kQuestion.Server, kQuestion.Problems.at(0), kQuestion.Issuer})
        EXPECT_TRUE(text.contains(part)) << part.toStdString();
    EXPECT_EQ(dialog.lblFingerprint->text(), kQuestion.Fingerprint);
    EXPECT_TRUE(dialog.lblFingerprint->textInteractionFlags() & Qt::TextSelectableByMouse);
}

// A withdrawn question closes without an answer; a new question replaces an open one silently.
TEST(TfrmTrustCertificateTest, WithdrawnOrReplacedQuestionsAreNeverAnswered)
{
    TfrmTrustCertificate dialog(nullptr);
    // Counts the answers of both the withdrawn and the replaced question, so a zero at the end
    // clears the two callbacks together.
    int first = 0;
    dialog.Ask(kQuestion, [&](bool) { ++first; });
    dialog.Withdraw();
    EXPECT_FALSE(dialog.isVisible());
    dialog.Ask(kQuestion, [&](bool) { ++first; });
    std::vector<bool> second;
    dialog.Ask(kQuestion, [&](bool trust) { second.push_back(trust); });
    dialog.btnTrust->click();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, std::vector<bool>{true});
}
} // namespace
