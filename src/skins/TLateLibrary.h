#pragma once

#include <string>

// A shared library opened when it is first needed instead of linked, so that neither it nor what it
// pulls in costs every start-up, and the program runs without it. Opening and lookups fail with a
// reason, never a crash. The library stays loaded for the rest of the process: functions and
// objects taken from it outlive the handle.
class TLateLibrary
{
public:
    // A SONAME, found as the dynamic linker finds it, or a path.
    explicit TLateLibrary(std::string name);

    bool IsOpen() const { return FHandle != nullptr; }
    // Why the library or the first function asked for is missing; empty while nothing is.
    const std::string& Error() const { return FError; }

    // The function of that name, or nullptr.
    template <typename TFunction> TFunction Function(const char* name)
    {
        return reinterpret_cast<TFunction>(Symbol(name));
    }

    // Whether the library is loaded in this process, without loading it.
    static bool IsLoaded(const std::string& name);

private:
    void* Symbol(const char* name);

    std::string FName;
    void* FHandle = nullptr;
    std::string FError;
};
