/*
 * Raises a sound file's failure with the library's message when there is one, and through
 * raiseEngineError otherwise.
 */
#include "file_error.hpp"

#include "engine_error.hpp"
#include "host_api.hpp"
#include "message_fit.hpp"
#include "sonocore.h"

namespace sono {

void raiseFileError(const char *fname, int code, char *message, const char *source)
{
    if (code == SONO_FILE_FAILED && message != nullptr) {
        Scierror(999, _("%s: %s.\n"), fname, fittedInMessage(message).c_str());
    } else {
        raiseEngineError(fname, code, source);
    }
    // Freed on both paths, after its last use; the caller must not touch it again.
    if (message != nullptr) {
        MyHeapFree(message, source, __LINE__);
    }
}

} // namespace sono
