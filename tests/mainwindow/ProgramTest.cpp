// The whole program as a process of its own, ended from outside as a desktop session ends it.
#include "TestProgramFolder.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {
// A sanitized build on a loaded two-core machine takes its time to come up.
constexpr int kStartMs = 60000;
// Long enough to save and release on a loaded machine, far short of anyone pressing OK.
constexpr int kPromptMs = 5000;

struct TProgram
{
    TProgram()
    {
        // A runtime folder of its own, so no other program under test answers for this one.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), RuntimeDir.path());
        Process.setProcessEnvironment(environment);
    }

    ~TProgram()
    {
        if (Process.state() != QProcess::NotRunning) {
            Process.kill();
            Process.waitForFinished(kPromptMs);
        }
    }

    bool WaitFor(const QByteArray& word)
    {
        const QDeadlineTimer deadline(kStartMs);
        Process.waitForStarted(kStartMs);
        while (!Output.contains(word) && Process.state() == QProcess::Running && !deadline.hasExpired()) {
            Process.waitForReadyRead(100);
            Output += Process.readAllStandardOutput();
        }
        return Output.contains(word);
    }

    QTemporaryDir RuntimeDir;
    QProcess Process;
    QByteArray Output;
};

// The save fails at the stop signal itself, or behind the box of a Quit that came first: neither
// waits for a user who is gone.
TEST(Program, StopSignalEndsPromptlyWithAFailedSaveOnStandardError)
{
    struct Case
    {
        const char* Name;
        bool QuitFirst;
    };
    for (const Case& c : {Case{"signal alone", false}, Case{"signal behind Quit's box", true}}) {
        SCOPED_TRACE(c.Name);
        TestProgramFolder folder;
        TProgram program;
        if (c.QuitFirst) {
            if (!folder.MakeReadOnly())
                GTEST_SKIP() << "the folder cannot be made read-only here";
            program.Process.start(QStringLiteral(QUILLO_PROGRAM_RUNNER), {folder.Path(), "--quit"});
            ASSERT_TRUE(program.WaitFor("box")) << program.Process.readAllStandardError().toStdString();
        } else {
            program.Process.start(QStringLiteral(QUILLO_PROGRAM_RUNNER), {folder.Path()});
            ASSERT_TRUE(program.WaitFor("ready")) << program.Process.readAllStandardError().toStdString();
            if (!folder.MakeReadOnly())
                GTEST_SKIP() << "the folder cannot be made read-only here";
        }

        program.Process.terminate();
        ASSERT_TRUE(program.Process.waitForFinished(kPromptMs)) << "still running after SIGTERM";
        EXPECT_EQ(program.Process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.Process.exitCode(), 0);
        if (!c.QuitFirst) {
            EXPECT_THAT(program.Process.readAllStandardError().toStdString(),
                        testing::HasSubstr(("Unable to write to " + folder.SettingsFile()).toStdString()));
        }
    }
}
} // namespace
