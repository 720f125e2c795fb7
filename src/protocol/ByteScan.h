#pragma once

// The first byte of [from, end) equal to `first` or `second`, or `end`. Fields end at one of two
// bytes (the separator or a US); scanning for both at once reads each byte once, where two memchr
// calls would read it twice. This runs over every received frame, so it takes the widest vector
// registers the processor has.
const char* FindEither(const char* from, const char* end, char first, char second);
