#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

// Encodes frames of one size as a GIF89a with one shared palette of at most 256 colours. Pixels with
// alpha below 128 become the transparent index; more than 255 opaque colours are merged by precision.
QByteArray EncodeGif(const QList<QImage>& frames, int delayCentiseconds = 10);
