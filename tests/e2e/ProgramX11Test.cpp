// The built client as a user starts it, from a portable copy of its folder: a second start brings
// the first one's window up and ends, and the window's class matches the desktop entry.
#include "Printers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {
constexpr int kStartTimeoutMs = 20000;

// Copies the files directly inside a folder and leaves subfolders out, creating the target first
// because QFile::copy does not.
void CopyFolder(const QDir& from, const QDir& to)
{
    to.mkpath(QStringLiteral("."));
    for (const QString& name : from.entryList(QDir::Files))
        QFile::copy(from.filePath(name), to.filePath(name));
}

// Runs a program to its end and returns its trimmed output; one that cannot start gives an empty
// result, just like one that prints nothing.
QByteArray Tool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    tool.waitForFinished(kStartTimeoutMs);
    return tool.readAllStandardOutput().trimmed();
}

// xdotool prints one window id per line, so the result may hold several; it is empty until a
// window is visible.
QByteArray VisibleWindow(qint64 pid)
{
    return Tool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                            QStringLiteral("--pid"), QString::number(pid)});
}

TEST(ProgramX11, SecondStartShowsTheFirstWhoseClassHasNoBlank)
{
    QTemporaryDir folder;
    // With a runtime folder of its own, the test cannot mistake the socket of another running
    // client for the first one's.
    QTemporaryDir runtime;
    const QDir built(QStringLiteral(QUILLO_PROGRAM_DIR));
    const QDir copy(folder.path());
    for (const char* file : {"Quillo2000", "libquillosound.so"})
        ASSERT_TRUE(QFile::copy(built.filePath(QLatin1String(file)), copy.filePath(QLatin1String(file))));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLO_SHIPPED_SETTINGS),
                            copy.filePath(QStringLiteral("Quillo2000.ini"))));
    // QFile::copy carries the permissions over, so a read-only shipped file would leave settings
    // the client cannot write.
    QFile::setPermissions(copy.filePath(QStringLiteral("Quillo2000.ini")),
                          QFile::ReadOwner | QFile::WriteOwner);
    for (const char* sub : {"Language", "Skins", "avatars"})
        CopyFolder(QDir(built.filePath(QLatin1String(sub))), QDir(copy.filePath(QLatin1String(sub))));

    // Both starts get the same runtime folder, where the second can find the first.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcess first;
    first.setProcessEnvironment(env);
    first.setProcessChannelMode(QProcess::ForwardedChannels);
    first.start(copy.filePath(QStringLiteral("Quillo2000")), {});
    ASSERT_TRUE(first.waitForStarted());
    const qint64 pid = first.processId();
    // The first has claimed its settings once its socket is there.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // QDir::System makes the list include sockets, and the pattern passes over names that
            // end in k.
            return !QDir(runtime.path())
                        .entryList({QStringLiteral("quillo2000-*[^k]")}, QDir::System)
                        .isEmpty();
        },
        kStartTimeoutMs));

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(copy.filePath(QStringLiteral("Quillo2000")), {});
    // The second must end by itself while the first keeps running.
    ASSERT_TRUE(second.waitForFinished(kStartTimeoutMs));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    QByteArray window;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !(window = VisibleWindow(pid)).isEmpty(); }, kStartTimeoutMs));
    // The first id is enough, and value(0) gives an empty one if no window was found.
    EXPECT_EQ(Tool(QStringLiteral("xprop"),
                   {QStringLiteral("-id"), QString::fromLatin1(window.split('\n').value(0)),
                    QStringLiteral("WM_CLASS")}),
              "WM_CLASS(STRING) = \"Quillo2000\", \"Quillo2000\"");

    // On Unix terminate() sends SIGTERM, and the client is expected to answer it with an orderly
    // exit.
    first.terminate();
    EXPECT_TRUE(first.waitForFinished(kStartTimeoutMs));
    EXPECT_EQ(first.exitCode(), 0);
}
} // namespace
