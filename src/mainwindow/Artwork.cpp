#include "Artwork.h"

#include "SplashOutline.h"

#include <QPixmap>

namespace {
// Naming the format spares the probing of every image plugin, each loaded from disk to be asked.
QImage Png(const QString& resource)
{
    return QImage(resource, "PNG");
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
    return Png(QStringLiteral(":/art/splash.png"));
}

QImage LampPicture()
{
    return Png(QStringLiteral(":/art/lamp.png"));
}

QImage TrayFrame(int index)
{
    if (index < 0 || index >= kTrayFrameCount)
        index = 1;
    return Png(QStringLiteral(":/art/tray%1.png").arg(index));
}

QIcon TrayIcon(int index)
{
    return QIcon(QPixmap::fromImage(TrayFrame(index)));
}
} // namespace Artwork
