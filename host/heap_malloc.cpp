// The host's heap where Scilab has none of its own (Scilab 6 on Linux, whose
// freeArrayOfString frees with free): the C library's.
#include "sonohost.h"

#include <cstdlib>

void *MyHeapAlloc(size_t size, const char * /*file*/, int /*line*/) { return std::malloc(size); }

void MyHeapFree(void *block, const char * /*file*/, int /*line*/) { std::free(block); }
