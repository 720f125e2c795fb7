#pragma once

#include "Codec.h"

#include <QByteArray>

// The separators as one-byte arrays, for spelling frames out in tests with Qt. The bytes are the
// codec's own; CodecTest states their values once.
const QByteArray Gs(1, GS);
const QByteArray Rs(1, RS);
const QByteArray Us(1, US);
