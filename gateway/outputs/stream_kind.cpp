/*
 * Maps a stream kind to the name of the command that opens it. The names are string literals, so
 * callers may keep the pointer and must not free it.
 */
#include "stream_kind.hpp"

#include "sonocore.h"

namespace sono {

const char *commandOfKind(int kind)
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
        return "";
    }
}

} // namespace sono
