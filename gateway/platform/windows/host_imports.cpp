// The host's functions on Windows, bound by name when the gateway loads:
// each function of host_functions.def is defined here under its own name and
// calls the one that sonoHostFunction finds in the process (Scilab's DLLs,
// or the program that plays the host). So the gateway needs no import
// library of Scilab's to be built, and, as Scilab's dlopen does on Linux,
// the load fails when a function is missing: DllMain refuses it, naming the
// missing functions on stderr (host_imports_load.cpp).
#define __API_SCILAB_UNSAFE__
#include "host_api.hpp"
#include "host_lookup.hpp"

extern "C" {
#include "c_gateway_prototype.h"
// Needs c_gateway_prototype.h first.
#include "addfunction.h"
#include "configvariable_interface.h"
#include "sciprint.h"
}

#include "host_imports.hpp"

#include <cstdarg>
#include <cstdio>

namespace {

// As Scilab's own printers: one message of at most this many bytes.
constexpr int kMessageBytes = 4096;

#define SONO_HOST_FUNCTION(dll, result, name, parameters, arguments)                                         \
    result(*bound_##name) parameters = nullptr;
#define SONO_HOST_PRINTER(dll, name) decltype(&::name) bound_##name = nullptr;
#define SONO_HOST_ALLOCATOR(dll, result, name, parameters)
#include "host_functions.def"
#undef SONO_HOST_FUNCTION
#undef SONO_HOST_PRINTER

template <typename Function>
bool bind(Function &function, const char *name)
{
    function = reinterpret_cast<Function>(sonoHostFunction(name));
    if (function == nullptr) {
        std::fprintf(stderr, "sonogate: the host has no function %s\n", name);
        return false;
    }
    return true;
}

} // namespace

bool sono::bindHostFunctions()
{
    bool all = true;
#define SONO_HOST_FUNCTION(dll, result, name, parameters, arguments) all = bind(bound_##name, #name) && all;
#define SONO_HOST_PRINTER(dll, name) all = bind(bound_##name, #name) && all;
#include "host_functions.def"
#undef SONO_HOST_FUNCTION
#undef SONO_HOST_PRINTER
    return all;
}

extern "C" {

#define SONO_HOST_FUNCTION(dll, result, name, parameters, arguments)                                         \
    result name parameters { return bound_##name arguments; }
#define SONO_HOST_PRINTER(dll, name)
#include "host_functions.def"
#undef SONO_HOST_FUNCTION
#undef SONO_HOST_PRINTER
#undef SONO_HOST_ALLOCATOR

// The printers format here and hand the host the finished text, since a
// variadic call cannot be passed on as it is.
int Scierror(int number, const char *format, ...)
{
    char text[kMessageBytes];
    va_list arguments;
    va_start(arguments, format);
    (void)std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return bound_Scierror(number, "%s", text);
}

void sciprint(const char *format, ...)
{
    char text[kMessageBytes];
    va_list arguments;
    va_start(arguments, format);
    (void)std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    (void)bound_sciprint("%s", text);
}

} // extern "C"
