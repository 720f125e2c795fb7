// The chat client with the real chat view and user list under a steady load from the server, for
// half a minute each: nothing may be lost or reordered, and the event loop must keep running.
#include "Codec.h"
#include "Printers.h"
#include "ProcessMemory.h"
#include "SeparatorBytes.h"
#include "TAvatars.h"
#include "TClientRig.h"
#include "TLanguage.h"
#include "TMyRichEdit.h"
#include "TUserListView.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
constexpr int kLoadMs = 30000;
constexpr int kStepMs = 10;
// The responsiveness figures (target: no stall over 100 ms) are printed for the record; a timed test
// on a shared machine would flake, so only a frozen loop fails here. Under a sanitizer everything
// runs many times slower, and only order and completeness are checked.
constexpr qint64 kFrozenMs = 1000;

// Calls send(n) for n = 0, 1, ... at rate per second until the load time is over, catching up
// whenever the loop fell behind. Returns how many were sent.
int SendAtRate(int perSecond, const std::function<void(int)>& send)
{
    QElapsedTimer clock;
    clock.start();
    int sent = 0;
    const int total = perSecond * kLoadMs / 1000;
    QTimer step;
    step.setTimerType(Qt::PreciseTimer);
    QObject::connect(&step, &QTimer::timeout, [&] {
        const int due = std::min<int>(total, static_cast<int>(clock.elapsed() * perSecond / 1000) + 1);
        for (; sent < due; ++sent)
            send(sent);
    });
    step.start(kStepMs);
    (void)QTest::qWaitFor([&] { return sent >= total; }, kLoadMs + TLoopbackPeer::kTimeoutMs);
    return sent;
}

// Waits until done() reaches total for as long as it keeps moving: a starved machine may take longer to
// catch up, but a lost item or a stuck loop still fails within the time-out.
bool WaitForAll(const std::function<int()>& done, int total)
{
    for (int seen = done(); seen < total; seen = done())
        if (!QTest::qWaitFor([&] { return done() != seen; }, TLoopbackPeer::kTimeoutMs))
            return false;
    return true;
}

// A roster of that many users, then ten state changes a second for the load time, into the user list.
void RunRosterLoad(int kUsers)
{
    TClientRig rig;
    TLanguage language(rig.Dir.path());
    TAvatars avatars(rig.Dir.path());
    TUserListView list(language, avatars);
    list.resize(200, 600);
    list.show();
    QElapsedTimer clock;
    qint64 decodedMs = 0;
    QObject::connect(rig.Client.get(), &TClientChat::OnUserList, [&](TClientChat*, TUsers* users) {
        decodedMs = clock.elapsed();
        list.ShowRoster(*users);
    });
    QStringList changes;
    QObject::connect(rig.Client.get(), &TClientChat::OnChangeUserStatus,
                     [&](TClientChat*, const QString& id, TUserStatus status) {
                         list.ChangeUserStatus(id, status);
                         changes << id + StatusToLetter(status).c_str();
                     });
    ASSERT_TRUE(rig.ConnectClient());

    QByteArray roster;
    for (int i = 0; i < kUsers; ++i)
        roster += (i ? Rs : QByteArray()) + "user" + QByteArray::number(i) + Gs + QByteArray::number(i) + Gs +
                  "cat.gif" + Gs + "o";
    const TStallMeter arrival;
    clock.start();
    rig.Peer.Send(TClientRig::Frame(4, 9, roster));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return list.model()->rowCount() == kUsers; }, TLoopbackPeer::kTimeoutMs));
    std::printf("a list of %d users (%lld KiB) reached the roster %lld ms and the user list %lld ms after it "
                "was sent; the loop stalled at most %lld ms meanwhile\n",
                kUsers, static_cast<long long>(roster.size() / 1024), static_cast<long long>(decodedMs),
                static_cast<long long>(clock.elapsed()), static_cast<long long>(arrival.LongestGapMs()));
    EXPECT_EQ(rig.Client->Users.Count(), kUsers);

    TStallMeter meter;
    constexpr char kLetters[] = "ogadnps";
    QStringList sent;
    const int count = SendAtRate(10, [&](int n) {
        const QByteArray id = QByteArray::number(n * 331 % kUsers);
        const char letter = kLetters[n % 7];
        sent << QString::fromLatin1(id) + letter;
        rig.Peer.Send(TClientRig::Frame(4, 14, id + Rs + letter));
    });
    ASSERT_TRUE(WaitForAll([&] { return static_cast<int>(changes.size()); }, count))
        << changes.size() << " of " << count;
    EXPECT_EQ(changes, sent);
    const int last = (count - 1) * 331 % kUsers;
    EXPECT_EQ(list.Model().Row(last).Status, StatusFromLetters(std::string(1, kLetters[(count - 1) % 7])));
    std::printf("%d state changes, the loop stalled at most %lld ms\n", count,
                static_cast<long long>(meter.LongestGapMs()));
    if (!kUnderSanitizer) {
        EXPECT_LT(meter.LongestGapMs(), kFrozenMs);
    }
}

TEST(ClientLoadTest, HundredThousandUsersThenTenStateChangesASecond)
{
    RunRosterLoad(100000);
}

TEST(ClientLoadTest, ThousandLinesASecondReachTheViewInOrder)
{
    TClientRig rig;
    rig.Options.SetValue("Font|Whisper", "Arial|0|10|");
    TMyRichEdit view(rig.Options);
    view.resize(400, 300);
    view.show();
    int received = 0;
    int outOfOrder = 0;
    QObject::connect(rig.Client.get(), &TClientChat::OnMessage,
                     [&](TClientChat*, const QString& text, TMessageKind kind) {
                         if (text != "bob: line " + QString::number(received))
                             ++outOfOrder;
                         ++received;
                         view.ShowMessage(text, kind);
                     });
    ASSERT_TRUE(rig.ConnectClient());

    TStallMeter meter;
    const int count = SendAtRate(
        1000, [&](int n) { rig.Peer.Send(TClientRig::Frame(4, 2, "bob: line " + QByteArray::number(n))); });
    ASSERT_TRUE(WaitForAll([&] { return received; }, count)) << received << " of " << count;
    std::printf("%d lines, the loop stalled at most %lld ms\n", count,
                static_cast<long long>(meter.LongestGapMs()));
    EXPECT_EQ(received, count);
    EXPECT_EQ(outOfOrder, 0);
    // The view trims to its limit, down to one below it when a line lands exactly on it.
    ASSERT_GE(view.LineCount(), kLineLimit - 1);
    ASSERT_LE(view.LineCount(), kLineLimit);
    for (int i = 0; i < view.LineCount(); ++i)
        ASSERT_EQ(view.LineText(i).trimmed(), "bob: line " + QString::number(count - 1 - i)) << i;
    if (!kUnderSanitizer) {
        EXPECT_LT(meter.LongestGapMs(), kFrozenMs);
    }
}
} // namespace
