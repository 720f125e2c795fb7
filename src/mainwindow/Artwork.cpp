/*
 * Decodes pictures from the program's resources by name, anew on each call, and wraps them as
 * images, a cursor or icons. The splash outline comes from a table of points instead.
 */
#include "Artwork.h"

#include "RawPicture.h"
#include "SplashOutline.h"

#include <QPixmap>
#include <QResource>

namespace {
QImage Raw(const QString& name)
{
    return RawPicture::Decode(QResource(QStringLiteral(":/art/%1.qpix").arg(name)).uncompressedData());
}
} // namespace

namespace Artwork {
QPolygon SplashPolygon()
{
    QPolygon polygon;
    polygon.reserve(static_cast<qsizetype>(kSplashOutline.size()));
    for (const TOutlinePoint& point : kSplashOutline)
        polygon << QPoint(point.X, point.Y);
    return polygon;
}

QImage SplashPicture()
{
    return Raw(QStringLiteral("splash"));
}

QImage LampPicture()
{
    return Raw(QStringLiteral("lamp"));
}

QCursor HourglassCursor()
{
    const QImage picture = Raw(QStringLiteral("hourglass"));
    // Without the picture the system's wait cursor serves; otherwise the hot spot is the middle of
    // a kCursorSize square.
    if (picture.isNull())
        return QCursor(Qt::WaitCursor);
    return QCursor(QPixmap::fromImage(picture), kCursorSize / 2, kCursorSize / 2);
}

QImage TrayFrame(int index)
{
    // An index out of range shows the disconnected frame.
    if (index < 0 || index >= kTrayFrameCount)
        index = 1;
    return Raw(QStringLiteral("tray%1").arg(index));
}

QIcon TrayIcon(int index)
{
    // Checked here as well, because the index also names the 64-pixel picture below.
    if (index < 0 || index >= kTrayFrameCount)
        index = 1;
    QIcon icon(QPixmap::fromImage(TrayFrame(index)));
    icon.addPixmap(QPixmap::fromImage(Raw(QStringLiteral("tray%1-64").arg(index))));
    return icon;
}

QIcon ProgramIcon()
{
    // The fallback is an argument, so frame 0 is decoded even when the theme has the icon.
    return QIcon::fromTheme(QLatin1String(kIconName), TrayIcon(0));
}
} // namespace Artwork
