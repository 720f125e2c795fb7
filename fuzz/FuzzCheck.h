#pragma once

// A broken invariant must stop the run where libFuzzer sees it, in the replay build too.
inline void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}
