#include "host_lookup.hpp"

#include <windows.h>

namespace {

// The Scilab 6.1.1 modules that export what host_functions.def lists (its
// `dll` column), and those that ilib_build links a toolbox with besides.
constexpr const wchar_t *kScilabModules[] = {
    L"api_scilab.dll", L"ast.dll",    L"output_stream.dll",  L"libmex.dll",
    L"libintl.dll",    L"core.dll",   L"scilab_windows.dll", L"call_scilab.dll",
    L"fileio.dll",     L"string.dll",
};

void *exported(HMODULE module, const char *name)
{
    if (module == nullptr) {
        return nullptr;
    }
    // GetProcAddress gives a FARPROC; the caller knows the real type.
    return reinterpret_cast<void *>(GetProcAddress(module, name));
}

} // namespace

void *sonoHostFunction(const char *name)
{
    for (const wchar_t *module : kScilabModules) {
        if (void *function = exported(GetModuleHandleW(module), name)) {
            return function;
        }
    }
    return exported(GetModuleHandleW(nullptr), name);
}
