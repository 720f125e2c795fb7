// The client's answers that need no display, run as the built program.
#include "Printers.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLocalServer>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
constexpr int kRunTimeoutMs = 20000;

struct TRun
{
    // Stays -1 when the run never finished and becomes -2 after a crash, so neither can pass for
    // the 0 and 1 the tests expect.
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;
};

// Runs the client to its end with this process's environment, minus the three variables that could
// lead it to a display, plus the caller's entries.
TRun RunClient(const QStringList& arguments, const QMap<QString, QString>& environment)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    // The entries go in after the removal, since a case may set one of the removed names itself,
    // as DISPLAY=:9731 does.
    for (auto it = environment.begin(); it != environment.end(); ++it)
        env.insert(it.key(), it.value());
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(QUILLO_CLIENT), arguments);
    TRun run;
    // False as well when the program could not be started. The second wait reaps the killed
    // process before its QProcess goes away, and the output fields stay empty.
    if (!process.waitForFinished(kRunTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.Out = process.readAllStandardOutput();
    run.Err = process.readAllStandardError();
    return run;
}

TEST(CommandLine, HelpAndVersionNeedNoDisplay)
{
    const TRun help = RunClient({QStringLiteral("--help")}, {});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_TRUE(help.Out.startsWith("Usage: quillo2000 ")) << help.Out.toStdString();
    EXPECT_TRUE(help.Out.contains("--version"));
    EXPECT_EQ(help.Err, "");

    const TRun version = RunClient({QStringLiteral("--version")}, {});
    EXPECT_EQ(version.ExitCode, 0);
    EXPECT_EQ(version.Out, "Quillo 2000 " QUILLO_VERSION "\n");
    EXPECT_EQ(version.Err, "");
}

TEST(CommandLine, WithoutADisplayItSaysSoInOneLineAndEndsWithOne)
{
    const QMap<QString, QString> noDisplay;
    // Display names nobody serves here.
    const QMap<QString, QString> silentX{{QStringLiteral("DISPLAY"), QStringLiteral(":9731")}};
    const QMap<QString, QString> silentWayland{
        {QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("no-such-wayland")}};
    // xcb is forced while DISPLAY is unset, so the forced platform has nothing to connect to
    // either.
    const QMap<QString, QString> forcedX{
        {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")},
        {QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("no-such-wayland")}};
    for (const auto* environment : {&noDisplay, &silentX, &silentWayland, &forcedX}) {
        SCOPED_TRACE(QStringList(environment->keys()).join(QLatin1Char(' ')).toStdString());
        const TRun run = RunClient({}, *environment);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Out, "");
        EXPECT_TRUE(run.Err.startsWith("Quillo 2000 needs an X or Wayland display")) << run.Err.toStdString();
        // With the text at the very start, a single newline leaves no room for a second full line,
        // such as one printed by Qt itself.
        EXPECT_EQ(run.Err.count('\n'), 1) << run.Err.toStdString();
    }
}
// A compositor's socket is there, but Qt has no Wayland plugin to speak to it with.
TEST(CommandLine, WaylandWithoutQtsWaylandPluginCountsAsNoDisplay)
{
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    // With the plugin installed, Qt could try this socket, and the case under test would not
    // arise.
    if (!platforms.entryList({QStringLiteral("libqwayland*")}, QDir::Files).isEmpty())
        GTEST_SKIP() << "Qt's Wayland plugin is installed here";
    QTemporaryDir runtime;
    QLocalServer compositor;
    // A Wayland client joins XDG_RUNTIME_DIR and WAYLAND_DISPLAY into the socket's path, so the
    // listener sits at exactly that path in the temporary folder.
    ASSERT_TRUE(compositor.listen(runtime.filePath(QStringLiteral("wayland-test"))));
    const TRun run = RunClient({}, {{QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-test")},
                                    {QStringLiteral("XDG_RUNTIME_DIR"), runtime.path()}});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Err.startsWith("Quillo 2000 needs an X or Wayland display")) << run.Err.toStdString();
    EXPECT_EQ(run.Err.count('\n'), 1) << run.Err.toStdString();
}
} // namespace
