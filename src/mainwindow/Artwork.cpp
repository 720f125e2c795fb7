#include "Artwork.h"

#include "SplashOutline.h"

#include <QPixmap>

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
    return QImage(QStringLiteral(":/art/splash.png"));
}

QImage LampPicture()
{
    return QImage(QStringLiteral(":/art/lamp.png"));
}

QImage TrayFrame(int index)
{
    if (index < 0 || index >= kTrayFrameCount)
        index = 1;
    return QImage(QStringLiteral(":/art/tray%1.png").arg(index));
}

QIcon TrayIcon(int index)
{
    return QIcon(QPixmap::fromImage(TrayFrame(index)));
}
} // namespace Artwork
