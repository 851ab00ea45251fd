/*
 * Couples an error with its advice: keepsItsAnswers decides whether the hint goes out first
 * through printWarning, before raiseEngineError's unchanged text, or is joined to the error in one
 * message.
 */
#include "hint_output.hpp"

#include "dispatch.hpp"
#include "engine_error.hpp"
#include "host_api.hpp"
#include "sonocore.h"

extern "C" {
#include "configvariable_interface.h"
#include "sciprint.h"
}

namespace sono {

void printWarning(const char *fname, const std::string &text)
{
    if (getWarningMode() == 0) {
        return;
    }
    sciprint(_("WARNING: %s: %s.\n"), fname, text.c_str());
}

void raiseEngineErrorWithHint(const char *fname, int code, const char *source, const std::string &hint)
{
    if (hint.empty() || keepsItsAnswers(fname)) {
        if (!hint.empty()) {
            printWarning(fname, hint);
        }
        raiseEngineError(fname, code, source);
        return;
    }
    char *text = getErrorText(code);
    // With no text to join the hint to, raiseEngineError reports an unknown error and the hint is
    // dropped.
    if (text == nullptr) {
        raiseEngineError(fname, code, source);
        return;
    }
    if (code > 0) {
        Scierror(999, _("%s: %s: %s.\n"), fname, text, hint.c_str());
    } else {
        Scierror(999, _("%s: error: \"%s\": %s.\n"), fname, text, hint.c_str());
    }
    MyHeapFree(text, source, __LINE__);
}

} // namespace sono
