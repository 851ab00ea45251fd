/*
 * Turns a refused sound call into a Scilab error. Two codes get a message of their own, built from
 * the stream's description or from `needed`; any other code, or one of these without its extra
 * fact, falls through to raiseEngineError.
 */
#include "sound_errors.hpp"

#include "engine_error.hpp"
#include "host_api.hpp"
#include "sonocore.h"
#include "stream_kind.hpp"

namespace sono {

namespace {

// The command that opened the stream, for a message about it.
const char *commandOf(int kind)
{
    // An unknown kind comes back as "" and not as null, so testing the first character is enough.
    const char *command = commandOfKind(kind);
    return *command != '\0' ? command : "another command";
}

void freeText(char *text, const char *source)
{
    if (text != nullptr) {
        MyHeapFree(text, source, __LINE__);
    }
}

} // namespace

void raiseSoundError(const char *fname, int code, long long handle, long long needed, const char *source)
{
    sonoStreamDescription description{};
    // The stream is described only for this code; when the lookup fails, the general message at
    // the end is raised instead.
    if (code == SONO_NO_MIXER && describeStreamByHandle(handle, &description) == 0) {
        char *text = getErrorText(code);
        const bool block = description.kind == SONO_KIND_BLOCK;
        Scierror(999, _("%s: the stream is one of %s%s; %s.\n"), fname, commandOf(description.kind),
                 block ? " without an output side" : "", text != nullptr ? text : "");
        freeText(text, source);
        return;
    }
    // Frame 0 is a valid earliest start; a negative `needed` means none is known.
    if (code == SONO_SOUND_TOO_LATE && needed >= 0) {
        char *text = getErrorText(code);
        Scierror(999, _("%s: %s; the earliest start now is frame %lld.\n"), fname,
                 text != nullptr ? text : "", needed);
        freeText(text, source);
        return;
    }
    raiseEngineError(fname, code, source);
}

} // namespace sono
