// The gateway's DLL in a program that has none of the host's functions (no
// Scilab, and no exports of its own): the DLL binds none of them, so it
// refuses to load, as a library that Scilab's dlopen cannot resolve does on
// Linux, instead of failing at its first call.
#include <gtest/gtest.h>

#include <windows.h>

namespace {

TEST(GatewayDllWithoutHost, RefusesToLoad)
{
    HMODULE gateway = LoadLibraryW(L"libsonogate.dll");
    const DWORD error = GetLastError();
    EXPECT_EQ(gateway, nullptr);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
    if (gateway != nullptr) {
        FreeLibrary(gateway);
    }
    // Its dependencies load all the same: the refusal is the binding's.
    HMODULE core = LoadLibraryW(L"libsonocore.dll");
    EXPECT_NE(core, nullptr);
    if (core != nullptr) {
        FreeLibrary(core);
    }
}

} // namespace
