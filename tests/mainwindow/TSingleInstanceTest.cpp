/*
 * Tests how program starts that share a settings file settle which one keeps running: the first
 * claims, and later ones hand over and end. Each test has folders of its own, so claims never meet
 * across tests. The running instance answers from the event loop of the test thread, so a start
 * that needs its answer runs on a second thread while the test thread pumps events. The result
 * comes back through an atomic and is compared after the join.
 */
#include "TSingleInstance.h"

#include "Printers.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {
constexpr int kRequestTimeoutMs = 5000;
constexpr int kShortAnswerMs = 300;
using TClaim = TSingleInstance::TClaim;

// Declared first in each test, so the folders outlive the instances that use their paths.
struct TRuntime
{
    QString Settings(const char* name) const { return Home.filePath(QLatin1String(name)); }
    QTemporaryDir Runtime;
    QTemporaryDir Home;
};

TEST(TSingleInstance, SecondStartOnTheSameSettingsShowsTheFirstAndEnds)
{
    TRuntime dirs;
    TSingleInstance first(dirs.Settings("Quillo2000.ini"), dirs.Runtime.path());
    ASSERT_EQ(first.Claim(), TClaim::Claimed);
    int shown = 0;
    // A start while the first is still building its window is not answered before it serves.
    TSingleInstance early(dirs.Settings("Quillo2000.ini"), dirs.Runtime.path());
    EXPECT_EQ(early.Claim(kShortAnswerMs), TClaim::Unanswered);
    // The early start has given up waiting, yet its request still counts: once serving begins,
    // shown goes from 0 to 1.
    first.Serve([&shown] { ++shown; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown == 1; }, kRequestTimeoutMs));

    // The running one answers from its event loop; this second start waits on another thread.
    std::atomic<TClaim> late = TClaim::Claimed;
    std::atomic<bool> done = false;
    std::thread second([&] {
        // The "./" stays in the joined path, so this is a different string for the same file and
        // must still meet the first claim.
        late = TSingleInstance(dirs.Settings("./Quillo2000.ini"), dirs.Runtime.path()).Claim();
        done = true;
    });
    // A failed wait must not leave the test here: destroying a thread that was not joined ends the
    // whole process.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, kRequestTimeoutMs));
    second.join();
    EXPECT_EQ(late, TClaim::HandedOver);
    EXPECT_EQ(shown, 2);

    TSingleInstance other(dirs.Settings("Other.ini"), dirs.Runtime.path());
    EXPECT_EQ(other.Claim(), TClaim::Claimed);
    EXPECT_NE(other.SocketPath(), first.SocketPath());
    // Gives a request sent to the wrong instance time to arrive before the count is checked again.
    QTest::qWait(50);
    EXPECT_EQ(shown, 2);
}

// A peer that connects and says nothing neither holds the others up nor stays connected.
TEST(TSingleInstance, SilentPeerIsLetGo)
{
    TRuntime dirs;
    TSingleInstance running(dirs.Settings("Quillo2000.ini"), dirs.Runtime.path());
    ASSERT_EQ(running.Claim(), TClaim::Claimed);
    int shown = 0;
    running.Serve([&shown] { ++shown; });
    QLocalSocket silent;
    silent.connectToServer(running.SocketPath());
    ASSERT_TRUE(silent.waitForConnected(kRequestTimeoutMs));
    silent.write("no end of line");
    std::atomic<bool> done = false;
    std::thread second([&] {
        TSingleInstance(dirs.Settings("Quillo2000.ini"), dirs.Runtime.path()).Claim();
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, kRequestTimeoutMs));
    second.join();
    // Only the second start counts; the silent peer's unfinished text shows nothing.
    EXPECT_EQ(shown, 1);
    // Nothing on this side closes the socket, so the state can change only if the running instance
    // drops the peer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return silent.state() == QLocalSocket::UnconnectedState; }, 8000));
}

TEST(TSingleInstance, LeftoversOfAnEndedProgramDoNotStopTheNext)
{
    TRuntime dirs;
    const QString settings = dirs.Settings("Quillo2000.ini");
    // This instance never claims; it only yields the path, which the same two arguments give again
    // below.
    const QString path = TSingleInstance(settings, dirs.Runtime.path()).SocketPath();
    {
        // A listener that went away without removing its socket file.
        QLocalServer crashed;
        crashed.setSocketOptions(QLocalServer::UserAccessOption);
        ASSERT_TRUE(crashed.listen(path));
        crashed.close();
        // Closing the server removes its socket file, so an ordinary file is created at the same
        // path to block it.
        QFile leftover(path);
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    }
    TSingleInstance next(settings, dirs.Runtime.path());
    EXPECT_EQ(next.Claim(), TClaim::Claimed);
    int shown = 0;
    next.Serve([&shown] { ++shown; });
    // Starts at a value the check below rejects, so a thread that never stored its result fails
    // the test.
    std::atomic<TClaim> after = TClaim::Claimed;
    std::atomic<bool> done = false;
    std::thread second([&] {
        after = TSingleInstance(settings, dirs.Runtime.path()).Claim();
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, kRequestTimeoutMs));
    second.join();
    EXPECT_EQ(after, TClaim::HandedOver);
    EXPECT_EQ(shown, 1);
}
} // namespace
