#include "TLateLibrary.h"

#include <dlfcn.h>
#include <utility>

namespace {
std::string LastError()
{
    const char* error = dlerror();
    return error ? error : "unknown error";
}
} // namespace

// Every symbol is bound at once: a library whose dependencies lack one fails here, not in a call.
TLateLibrary::TLateLibrary(std::string name)
    : FName(std::move(name)), FHandle(dlopen(FName.c_str(), RTLD_NOW | RTLD_LOCAL))
{
    if (FHandle == nullptr)
        FError = LastError();
}

void* TLateLibrary::Symbol(const char* name)
{
    if (FHandle == nullptr)
        return nullptr;
    void* symbol = dlsym(FHandle, name);
    if (symbol == nullptr && FError.empty())
        FError = FName + " lacks " + name;
    return symbol;
}

bool TLateLibrary::IsLoaded(const std::string& name)
{
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr)
        dlclose(handle); // drops only the reference NOLOAD took
    return handle != nullptr;
}
