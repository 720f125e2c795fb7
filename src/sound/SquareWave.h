#pragma once

#include "Melodies.h"

#include <QByteArray>

#include <span>

// Signed 16-bit samples, interleaved over `channels`; silence notes are zeros.
QByteArray SquareWave(std::span<const TNote> notes, int sampleRate, int channels);
