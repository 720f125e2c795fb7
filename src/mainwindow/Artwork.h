#pragma once

#include "ArtworkSizes.h"

#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QPolygon>

// The program's own pictures: the splash with its progress lamp and hourglass, and the six tray
// frames, painted at build time by tools/artgen and carried as resources; the splash outline is
// data of its own.
namespace Artwork {
QPolygon SplashPolygon();
QImage SplashPicture();
QImage LampPicture();
// Our own, not the desktop theme's: that one is animated, and loading it held the splash up by
// milliseconds.
QCursor HourglassCursor();
// 0 connected, 1 disconnected, 2..5 the connecting swing (3 and 5 alike).
QImage TrayFrame(int index);
// The frame at 16 and 64 pixels.
QIcon TrayIcon(int index);
// The icon theme's picture of the program (installed with it), else frame 0: panels at any scale
// find a sharp picture in the theme.
inline constexpr const char* kIconName = "quillo2000";
QIcon ProgramIcon();
} // namespace Artwork
