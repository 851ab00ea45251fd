// [r, report] = pa_wait(): waits for the background stream to end and
// returns its recording and its report; without a stream, [] at once.
#include "argument_counts.hpp"
#include "background_stream.hpp"
#include "host_api.hpp"
#include "sonogate.h"

namespace {
constexpr char kSource[] = "sci_pa_wait";
}

int sci_pa_wait(char *fname, int /*fnameLength*/)
{
    if (!sono::countsAccepted({0, 0}, {0, 2})) {
        return 0;
    }
    sono::returnEndedStream(fname, kSource);
    return 0;
}
