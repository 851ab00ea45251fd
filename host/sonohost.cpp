/*
 * Defines the process-wide dispatch record and context pointer, and copies strings into
 * MyHeapAlloc blocks, null on failure.
 */
#include "sonohost.h"

#include <cstring>

ComRecord com_;
StrCtx *pvApiCtx = nullptr;

char *strdup_windows(const char *text)
{
    const size_t length = std::strlen(text) + 1;
    auto *copy = static_cast<char *>(MyHeapAlloc(length, "sonohost", __LINE__));
    if (copy != nullptr) {
        std::memcpy(copy, text, length);
    }
    return copy;
}
