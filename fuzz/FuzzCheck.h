#pragma once

#include <cstdio>
#include <source_location>

// A broken invariant must stop the run where libFuzzer sees it, in the replay build too; the line is
// printed first because the compilers merge the traps of one function into one instruction.
inline void Check(bool condition, std::source_location where = std::source_location::current())
{
    if (!condition) {
        std::fprintf(stderr, "broken invariant at %s:%u\n", where.file_name(), unsigned(where.line()));
        __builtin_trap();
    }
}
