#pragma once

#include <cstdio>

// A broken invariant must stop the run where libFuzzer sees it, in the replay build too; the line is
// printed first because the compilers merge the traps of one function into one instruction.
inline void Check(bool condition, const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    if (!condition) {
        std::fprintf(stderr, "broken invariant at %s:%d\n", file, line);
        __builtin_trap();
    }
}
