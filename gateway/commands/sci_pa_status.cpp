// [active, frames, report] = pa_status([s]): whether the stream (the implicit one, or s)
// runs, how many frames it has moved, and its report so far (the fields of
// pa_wait's; for a looping play, its whole passes).
#include "argument_counts.hpp"
#include "command_outputs.hpp"
#include "engine_error.hpp"
#include "host_api.hpp"
#include "sonocore.h"
#include "sonogate.h"
#include "stream_report.hpp"
#include "stream_target.hpp"

namespace {
constexpr char kSource[] = "sci_pa_status";
}

int sci_pa_status(char *fname, int /*fnameLength*/)
{
    long long handle = SONO_IMPLICIT_STREAM;
    if (!sono::countsAccepted({0, 1}, {0, 3}) ||
        (*getNbInputArgument(pvApiCtx) == 1 && !sono::readStreamTarget(fname, 1, &handle))) {
        return 0;
    }
    int active = 0;
    sonoStreamReport report{};
    const int code = getStreamReportByHandle(handle, &active, &report);
    if (code != 0) {
        sono::raiseEngineError(fname, code, kSource);
        return 0;
    }
    const int outputs = sono::outputWanted(3) ? 3 : sono::outputWanted(2) ? 2 : 1;
    bool refused = createScalarBoolean(pvApiCtx, sono::outputPosition(1), active != 0) != 0 ||
                   (outputs >= 2 && createScalarDouble(pvApiCtx, sono::outputPosition(2),
                                                       static_cast<double>(report.framesMoved)) != 0);
    // The report raises its own message when the host refuses it.
    // A pa_open stream with an output side adds its mixer's account.
    sono::MixerAccount account;
    const bool mixes = outputs == 3 && sono::readMixerAccount(handle, &account);
    if (!refused && outputs == 3 &&
        !(mixes ? sono::createReport(fname, sono::outputPosition(3), report, account)
                : sono::createReport(fname, sono::outputPosition(3), report))) {
        return 0;
    }
    (void)sono::returnOutputs(fname, outputs, refused);
    return 0;
}
