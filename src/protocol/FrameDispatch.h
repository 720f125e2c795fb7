#pragma once

#include "TFrameSink.h"

#include <string_view>

// One received frame piece (class byte, code byte, body with its US) to the sink call it means.
// Unknown classes and codes are ignored. Whatever the sink throws reaches the caller.
void DispatchFrame(std::string_view piece, TFrameSink& sink);
