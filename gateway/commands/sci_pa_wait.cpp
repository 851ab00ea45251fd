// [r, report] = pa_wait([s]): waits for the implicit stream (or s) to end and
// returns its recording and its report; without a stream, [] at once. A
// handled stream is collected: its handle names no stream any more.
#include "argument_counts.hpp"
#include "background_stream.hpp"
#include "host_api.hpp"
#include "sonogate.h"
#include "stream_target.hpp"

namespace {
constexpr char kSource[] = "sci_pa_wait";
}

int sci_pa_wait(char *fname, int /*fnameLength*/)
{
    long long handle = SONO_IMPLICIT_STREAM;
    if (!sono::countsAccepted({0, 1}, {0, 2}) ||
        (*getNbInputArgument(pvApiCtx) == 1 && !sono::readStreamTarget(fname, 1, &handle))) {
        return 0;
    }
    sono::returnEndedStream(fname, kSource, handle);
    return 0;
}
