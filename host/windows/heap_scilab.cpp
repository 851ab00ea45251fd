// The host's heap on Windows: Scilab's own MyHeapAlloc and MyHeapFree
// (host_functions.def), bound by name, so that every block the toolbox hands
// to Scilab or takes from it belongs to Scilab's C runtime, whatever compiler
// built Scilab. In a process without them (a program that is no Scilab and
// plays none) the toolbox's own C runtime heap serves, consistently: the
// choice is made once, before the first block.
#include "host_lookup.hpp"
#include "sonohost.h"

#include <cstdlib>

namespace {

using HostAlloc = void *(*)(size_t size, char *file, int line);
using HostFree = void (*)(void *block, char *file, int line);

struct HostHeap {
    HostAlloc alloc = nullptr;
    HostFree free = nullptr;
};

const HostHeap &hostHeap()
{
    static const HostHeap heap = [] {
        HostHeap found;
        found.alloc = reinterpret_cast<HostAlloc>(sonoHostFunction("MyHeapAlloc"));
        found.free = reinterpret_cast<HostFree>(sonoHostFunction("MyHeapFree"));
        if (found.alloc == nullptr || found.free == nullptr) {
            found = HostHeap{};
        }
        return found;
    }();
    return heap;
}

} // namespace

void *MyHeapAlloc(size_t size, const char *file, int line)
{
    const HostHeap &heap = hostHeap();
    // Scilab's takes a non-const name and only prints it.
    return heap.alloc != nullptr ? heap.alloc(size, const_cast<char *>(file), line) : std::malloc(size);
}

void MyHeapFree(void *block, const char *file, int line)
{
    const HostHeap &heap = hostHeap();
    if (heap.free != nullptr) {
        heap.free(block, const_cast<char *>(file), line);
    } else {
        std::free(block);
    }
}
