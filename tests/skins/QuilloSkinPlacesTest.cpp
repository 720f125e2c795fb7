// quillo-skin places, run as scripts/run runs it, on packages the tests build.
#include "SkinPackages.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct TRun
{
    // Stays at -1 unless a run fills it in.
    int ExitCode = -1;
    QStringList Lines;
    QString Errors;
};

// Runs the tool as a process of its own and collects its exit code and both outputs. A run that
// does not finish within 30 seconds is recorded as a failure, but the function still returns what
// it has. Empty lines are dropped, so the line break at the end of the output does not count as a
// line.
TRun Places(const QString& path)
{
    QProcess tool;
    tool.start(QStringLiteral(QUILLO_SKIN_TOOL), {QStringLiteral("places"), path});
    EXPECT_TRUE(tool.waitForFinished(30000));
    return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
            QString::fromUtf8(tool.readAllStandardError())};
}

// Strip stacks four frames, so this picture is 20 wide and 24 high. The tool must report the
// height of one frame, 6, and not that of the picture.
TTestPackage MovedConnect()
{
    TTestPackage package;
    package.Set("buttons|ConnectCoord", "40,50");
    package.Files["connect.bmp"] = TTestPackage::Bmp(TTestPackage::Strip(qRgb(1, 2, 3), 20, 6));
    return package;
}

// The folder must exist already, as nothing here creates it.
void WriteSettings(const QString& folder, const QByteArray& text)
{
    QFile settings(QDir(folder).filePath("Quillo2000.ini"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(text);
}

struct TPlacesCase
{
    const char* Name;
    // Builds what the tool is given in the folder; returns the argument.
    std::function<QString(const QString& folder)> Make;
    int ExitCode;
    QStringList Lines; // each among the output; none at all when the tool fails
    const char* Error; // in the error output
};

TEST(QuilloSkinPlacesTest, PrintsEachPlaceOrFailsWithTheProblem)
{
    // Expected places follow from the defaults of TTestPackage, where button i stands at 10 * i, 2
    // * i. Connect has i = 3 and so 30 6, Minimize has i = 16 and so 160 32.
    const TPlacesCase cases[] = {
        {"every button, the chat area and the input line",
         [](const QString& folder) { return TTestPackage().Write(folder, "p.qsk"); },
         0,
         {"Request 0 0 10 8", "Connect 30 6 10 8", "Minimize 160 32 10 8", "MessageWindow 5 20 150 60",
          "Message 5 85 150 12"},
         ""},
        {"a button's rectangle is its place and one frame of its picture",
         [](const QString& folder) { return MovedConnect().Write(folder, "p.qsk"); },
         0,
         {"Connect 40 50 20 6"},
         ""},
        {"a program folder: the package its settings name, in any case",
         [](const QString& folder) {
             // Both packages are present, and the default one has Connect at 30 6, so picking the
             // wrong one shows in the output. The settings spell the name in capitals, which a
             // case-sensitive file system would not find by itself.
             TTestPackage().Write(QDir(folder).filePath("Skins"), "default.qsk");
             MovedConnect().Write(QDir(folder).filePath("Skins"), "other.qsk");
             WriteSettings(folder, "[Skins]\r\nSkin=OTHER.QSK\r\n");
             return folder;
         },
         0,
         {"Connect 40 50 20 6"},
         ""},
        {"a place outside the window",
         [](const QString& folder) {
             // The main picture is 200 wide, so x = 300 lies outside it.
             TTestPackage package;
             package.Set("buttons|ConnectCoord", "300,6");
             return package.Write(folder, "p.qsk");
         },
         1,
         {},
         "error: [buttons] ConnectCoord = \"300,6\""},
        {"a package without its picture",
         [](const QString& folder) {
             // Only the file goes; skin.ini still names connect.bmp, and the error has to quote
             // that entry.
             TTestPackage package;
             package.Files.remove("connect.bmp");
             return package.Write(folder, "p.qsk");
         },
         1,
         {},
         "error: [buttons] Connect = \"connect.bmp\""},
        {"no package there",
         [](const QString& folder) { return QDir(folder).filePath("absent.qsk"); },
         1,
         {},
         "error: "},
        {"a program folder whose skin is missing",
         [](const QString& folder) {
             WriteSettings(folder, "[Skins]\r\nSkin=gone.qsk\r\n");
             return folder;
         },
         1,
         {},
         "gone.qsk"},
    };
    for (const TPlacesCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new folder for each case, since the cases reuse names such as p.qsk and must not see
        // each other's files.
        QTemporaryDir folder;
        const TRun run = Places(c.Make(folder.path()));
        EXPECT_EQ(run.ExitCode, c.ExitCode) << qPrintable(run.Errors);
        // A failed run must print no place at all, not even those that are in order. A good one
        // prints 19 lines: 17 buttons, MessageWindow and Message.
        if (c.ExitCode != 0)
            EXPECT_TRUE(run.Lines.isEmpty()) << qPrintable(run.Lines.join(u'\n'));
        else
            EXPECT_EQ(run.Lines.size(), 19);
        for (const QString& line : c.Lines) {
            EXPECT_TRUE(run.Lines.contains(line)) << qPrintable(line) << " not in\n"
                                                  << qPrintable(run.Lines.join(u'\n'));
        }
        EXPECT_TRUE(run.Errors.contains(QString::fromUtf8(c.Error))) << qPrintable(run.Errors);
    }
}

} // namespace
