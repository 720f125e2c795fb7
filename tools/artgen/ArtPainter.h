#pragma once

#include <QImage>

// Paints the program's own pictures: the splash (inside its outline), its lamp, its hourglass
// cursor and the six tray frames. Run at build time; the program carries the results as resources.
namespace ArtPainter {
QImage SplashPicture();
QImage LampPicture();
// 0 connected, 1 disconnected, 2..5 the connecting swing (3 and 5 alike).
QImage TrayFrame(int index);
QImage HourglassCursor();
} // namespace ArtPainter
