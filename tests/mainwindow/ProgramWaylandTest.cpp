// The whole program started in a Wayland session without being told a platform: it goes to
// XWayland, where its stored place holds, and its outline shows the desktop through its corners.
#include "ScreenShots.h"
#include "TestProgramFolder.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <gtest/gtest.h>

namespace {
constexpr int kStartMs = 60000;
constexpr int kSettleTimeoutMs = 10000;
constexpr QPoint kPlace(300, 200);

TEST(ProgramWayland, PrefersXWaylandWithItsPlaceAndOutline)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
    TestProgramFolder folder({{QStringLiteral("Main|Left"), QString::number(kPlace.x())},
                              {QStringLiteral("Main|Top"), QString::number(kPlace.y())}});
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // As a Wayland desktop sets it: Qt then goes to Wayland by itself.
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QUILLO_PROGRAM_RUNNER), {folder.Path()});
    QByteArray output;
    const QDeadlineTimer deadline(kStartMs);
    while (!output.contains("ready") && program.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        program.waitForReadyRead(100);
        output += program.readAllStandardOutput();
    }
    ASSERT_TRUE(output.contains("ready")) << program.readAllStandardError().toStdString();

    // The test skin's outline is a rectangle with corners rounded by 60 pixels.
    const QPoint corner = kPlace + QPoint(3, 3);
    const QPoint edge = kPlace + QPoint(TestProgramFolder::kChatLeft + TestProgramFolder::kChatWidth / 2, 3);
    QRgb backdrop = 0;
    QRgb cornerPixel = 0;
    QRgb edgePixel = 0;
    const bool shown = QTest::qWaitFor(
        [&] {
            const QImage screen = ReadScreen();
            if (screen.isNull())
                return false;
            backdrop = screen.pixel(kPlace - QPoint(100, 100));
            cornerPixel = screen.pixel(corner);
            edgePixel = screen.pixel(edge);
            return !ShowsBackdrop(edgePixel, backdrop) && ShowsBackdrop(cornerPixel, backdrop);
        },
        kSettleTimeoutMs);
    EXPECT_TRUE(shown) << std::hex << "over the desktop's " << backdrop << " the window's top edge shows "
                       << edgePixel << " and its corner " << cornerPixel;
    program.kill();
    program.waitForFinished();
}
} // namespace
