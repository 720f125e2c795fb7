#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>

// Windows cursor files: ".cur" (one 32-bit picture with an AND mask and its hotspot) and ".ani" (a RIFF
// "ACON" of such pictures with a rate in 1/60 seconds).
QByteArray CurFile(const QImage& image, QPoint hotSpot);
QByteArray AniFile(const QList<QImage>& frames, QPoint hotSpot, int jiffies);
