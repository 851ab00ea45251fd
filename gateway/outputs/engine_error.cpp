#include "engine_error.hpp"

#include "host_api.hpp"
#include "message_fit.hpp"
#include "sonocore.h"

extern "C" {
#include "configvariable_interface.h"
#include "sciprint.h"
}

namespace sono {

void raiseEngineError(const char *fname, int code, const char *source)
{
    char *text = getErrorText(code);
    if (text == nullptr) {
        Scierror(999, _("%s: unknown error.\n"), fname);
    } else if (code > 0) {
        // The library's own outcomes read as the end of a sentence.
        Scierror(999, _("%s: %s.\n"), fname,
                 fittedInMessage(text).c_str()); // a failed file's name may be long
    } else {
        Scierror(999, _("%s: error: \"%s\".\n"), fname, text);
    }
    if (code == SONO_INTERRUPTED) {
        // Cleared, so that the session goes on as after any error instead
        // of entering its pause level.
        resetExecutionBreak();
    }
    if (text != nullptr) {
        MyHeapFree(text, source, __LINE__);
    }
}

void warnAboutTransposedMatrix(const char *fname, int rows, int columns, int code)
{
    if (code != paInvalidChannelCount || rows != 1 || columns < 2 || getWarningMode() == 0) {
        return;
    }
    sciprint(_("WARNING: %s: the matrix has 1 row and %d columns, played as %d channels: rows are frames and "
               "columns channels; for %d frames of one channel, play its transpose y'.\n"),
             fname, columns, columns, columns);
}

} // namespace sono
