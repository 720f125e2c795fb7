#pragma once

#include <QImage>
#include <QPainter>

// Paints the program's own pictures: the splash (inside its outline), its lamp, its hourglass
// cursor and the six tray frames. Run at build time; the program carries the results as resources.
namespace ArtPainter {
QImage SplashPicture();
QImage LampPicture();
// 0 connected, 1 disconnected, 2..5 the connecting swing (3 and 5 alike); frame 0 is also the
// program's icon. PaintTrayFrame paints on a 16 by 16 grid, for any device and scale.
inline constexpr int kTraySize = 16;
void PaintTrayFrame(QPainter& p, int index);
QImage TrayFrame(int index, int side = kTraySize);
QImage HourglassCursor();
} // namespace ArtPainter
