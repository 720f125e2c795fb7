/*
 * Reads the whole screen as an image, through Qt or an external screenshot program, and judges
 * whether a pixel still shows the backdrop.
 */
#include "ScreenShots.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include <cmath>

namespace {
constexpr int kShooterTimeoutMs = 5000;
} // namespace

QImage ReadScreen()
{
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    // A fresh folder holds no other picture, so the PNG found is this shot; it is loaded before
    // the folder is removed.
    QTemporaryDir dir;
    QProcess shooter;
    shooter.setWorkingDirectory(dir.path());
    shooter.start(QStringLiteral("weston-screenshooter"), {});
    if (!shooter.waitForFinished(kShooterTimeoutMs) || shooter.exitCode() != 0)
        return {};
    const QStringList shots = QDir(dir.path()).entryList({QStringLiteral("*.png")});
    return shots.isEmpty() ? QImage() : QImage(dir.filePath(shots.first()));
}

bool ShowsBackdrop(QRgb pixel, QRgb backdrop)
{
    pixel |= 0xFF000000;
    backdrop |= 0xFF000000;
    if (pixel == backdrop)
        return true;
    // Blue gives the darkening: a backdrop blue of 200 seen as 100 makes 0.5, so a red of 80 must
    // read 36 to 44.
    const double scale = double(qBlue(pixel)) / qMax(1, qBlue(backdrop));
    const auto near = [scale](int seen, int drawn) { return std::abs(seen - scale * drawn) <= 4; };
    return scale > 0.1 && scale < 1.02 && near(qRed(pixel), qRed(backdrop)) &&
           near(qGreen(pixel), qGreen(backdrop));
}
