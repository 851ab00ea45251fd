/*
 * Backs the classic gateway's host interface with plain malloc and free, and defines the globals
 * com_ and pvApiCtx, which carry the command number and context to the dispatcher.
 */
#include "sonohost.h"

#include <cstdlib>
#include <cstring>

ComRecord com_;
StrCtx *pvApiCtx = nullptr;

void *MyHeapAlloc(size_t size, const char * /*file*/, int /*line*/) { return std::malloc(size); }

void MyHeapFree(void *block, const char * /*file*/, int /*line*/) { std::free(block); }

char *strdup_windows(const char *text)
{
    const size_t length = std::strlen(text) + 1;
    auto *copy = static_cast<char *>(MyHeapAlloc(length, "sonohost", __LINE__));
    if (copy != nullptr) {
        std::memcpy(copy, text, length);
    }
    return copy;
}
