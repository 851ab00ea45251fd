#include "sound_errors.hpp"

#include "engine_error.hpp"
#include "host_api.hpp"
#include "sonocore.h"

namespace sono {

namespace {

const char *commandOf(int kind)
{
    switch (kind) {
    case SONO_KIND_PLAY:
        return "pa_play";
    case SONO_KIND_RECORD:
        return "pa_record";
    case SONO_KIND_PLAYRECORD:
        return "pa_playrec";
    case SONO_KIND_BLOCK:
        return "pa_open";
    case SONO_KIND_FILE_RECORD:
        return "pa_recordfile";
    case SONO_KIND_FILE_PLAY:
        return "pa_playfile";
    case SONO_KIND_FILE_PLAYRECORD:
        return "pa_playrecfile";
    default:
        return "another command";
    }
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
    if (code == SONO_NO_MIXER && describeStreamByHandle(handle, &description) == 0) {
        char *text = getErrorText(code);
        const bool block = description.kind == SONO_KIND_BLOCK;
        Scierror(999, _("%s: the stream is one of %s%s; %s.\n"), fname, commandOf(description.kind),
                 block ? " without an output side" : "", text != nullptr ? text : "");
        freeText(text, source);
        return;
    }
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
