#pragma once

#include "Codec.h"

#include <string>

// The separators as one-byte strings, for spelling frames out in tests without Qt. The bytes are the
// codec's own; CodecTest states their values once.
const std::string Gs(1, GS);
const std::string Rs(1, RS);
const std::string Us(1, US);
