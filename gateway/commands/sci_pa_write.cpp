// pa_write([s,] y): queues y (frames x output channels) on the block stream that
// pa_open started, and returns once all of it is queued, waiting while the
// queue is full. Ctrl-C ends the wait ("pa_write: interrupted."); the frames
// queued until then stay queued, and the stream runs on.
#include "argument_counts.hpp"
#include "block_stream_errors.hpp"
#include "command_outputs.hpp"
#include "host_api.hpp"
#include "interrupt_wiring.hpp"
#include "sonocore.h"
#include "sonogate.h"
#include "stream_arguments.hpp"
#include "stream_target.hpp"

namespace {
constexpr char kSource[] = "sci_pa_write";
}

int sci_pa_write(char *fname, int /*fnameLength*/)
{
    sono::SampleMatrix y;
    long long handle = SONO_IMPLICIT_STREAM;
    if (!sono::countsAccepted({1, 2}, sono::kNoOutputs)) {
        return 0;
    }
    const int matrix = *getNbInputArgument(pvApiCtx);
    if ((matrix == 2 && !sono::readStreamTarget(fname, 1, &handle)) ||
        !sono::readSampleMatrix(fname, matrix, &y)) {
        return 0;
    }
    sono::watchInterrupt();
    const int frames = y.rows * y.columns == 0 ? 0 : y.rows;
    int written = 0;
    const int code = writeBlockStreamByHandle(handle, y.values, frames, y.columns, &written);
    if (code == paInvalidChannelCount) {
        int active = 0;
        sonoStreamReport live{};
        (void)getStreamReportByHandle(handle, &active, &live);
        sono::raiseColumnMismatch(fname, y.rows, y.columns, live.outChannels);
        return 0;
    }
    if (code != 0) {
        sono::raiseBlockStreamError(fname, code, sono::BlockSide::output, kSource);
        return 0;
    }
    sono::returnNothing();
    return 0;
}
