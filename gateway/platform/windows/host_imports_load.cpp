// The gateway's DLL loads only where the host has every function it calls,
// as a library that Scilab's dlopen loads on Linux does (RTLD_NOW). Apart
// from host_imports.cpp because windows.h and Scilab's headers each define
// BOOL.
#include "host_imports.hpp"

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD reason, LPVOID /*reserved*/)
{
    return reason != DLL_PROCESS_ATTACH || sono::bindHostFunctions() ? TRUE : FALSE;
}
