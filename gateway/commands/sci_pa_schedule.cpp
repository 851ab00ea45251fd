// [id, at] = pa_schedule([s,] y, at [, "outchannels", map] [, "gain", g]):
// places the sound y (frames x columns) on the pa_open stream s (or the
// implicit one) so that its first frame plays at output frame `at` (a frame
// number, "now" or "after"), summed with the queue of pa_write and with the
// other sounds; returns the sound's id and its exact start frame.
#include "argument_counts.hpp"
#include "command_outputs.hpp"
#include "host_api.hpp"
#include "sonocore.h"
#include "sonogate.h"
#include "sound_arguments.hpp"
#include "sound_errors.hpp"
#include "stream_arguments.hpp"
#include "stream_target.hpp"

namespace {
constexpr char kSource[] = "sci_pa_schedule";
}

int sci_pa_schedule(char *fname, int /*fnameLength*/)
{
    if (!sono::countsAccepted({2, 7}, {0, 2})) {
        return 0;
    }
    const int total = *getNbInputArgument(pvApiCtx);
    long long handle = SONO_IMPLICIT_STREAM;
    int first = 1;
    if (!sono::readLeadingStreamTarget(fname, &handle, &first)) {
        return 0;
    }
    if (total < first + 1) {
        Scierror(999, _("%s: Wrong number of input arguments: a sound and its start expected.\n"), fname);
        return 0;
    }
    sono::SampleMatrix y;
    sono::SoundStart start;
    sono::SoundOptions options;
    if (!sono::readSampleMatrix(fname, first, &y) || !sono::readSoundStart(fname, first + 1, &start) ||
        !sono::readSoundOptions(fname, first + 2, total, &options)) {
        return 0;
    }
    sonoSoundPlacement placement{};
    placement.samples = y.values;
    placement.frames = y.rows * y.columns == 0 ? 0 : y.rows;
    placement.columns = y.rows * y.columns == 0 ? 0 : y.columns;
    placement.outChannels = options.outChannels.empty() ? nullptr : options.outChannels.data();
    placement.mapWidth = static_cast<int>(options.outChannels.size());
    placement.gain = options.gain;
    placement.at = start.at;
    placement.frame = start.frame;
    long long id = 0;
    long long startFrame = -1;
    long long needed = -1;
    const int code = scheduleSoundByHandle(handle, &placement, &id, &startFrame, &needed);
    if (code != 0) {
        sono::raiseSoundError(fname, code, handle, needed, kSource);
        return 0;
    }
    const int outputs = sono::outputWanted(2) ? 2 : 1;
    const bool refused =
        createScalarDouble(pvApiCtx, sono::outputPosition(1), static_cast<double>(id)) != 0 ||
        (outputs == 2 &&
         createScalarDouble(pvApiCtx, sono::outputPosition(2), static_cast<double>(startFrame)) != 0);
    (void)sono::returnOutputs(fname, outputs, refused);
    return 0;
}
