#include "engine_error.hpp"

#include "host_api.hpp"
#include "message_fit.hpp"
#include "sonocore.h"

#include <string>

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

namespace {

std::string counted(int count, const char *one, const char *many)
{
    return count == 1 ? std::string(one) : std::to_string(count) + " " + many;
}

} // namespace

void warnAboutOrientation(const char *fname, int rows, int columns, MatrixUse use)
{
    if (columns <= rows || getWarningMode() == 0) {
        return;
    }
    const bool played = use == MatrixUse::played;
    sciprint(
        _("WARNING: %s: the matrix has %s and %d columns, %s as %d channels: rows are frames and columns "
          "channels; for %d frames of %s, %s its transpose y'.\n"),
        fname, counted(rows, "1 row", "rows").c_str(), columns, played ? "played" : "written", columns,
        columns, counted(rows, "one channel", "channels").c_str(), played ? "play" : "write");
}

} // namespace sono
