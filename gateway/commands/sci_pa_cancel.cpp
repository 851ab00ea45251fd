// pa_cancel([s,] id [, "fade", t]): removes the scheduled sound `id` of the
// pa_open stream s (or the implicit one) before it starts; with a fade, ends
// it with a linear fade of t seconds from the next buffer if it plays
// already (one that has not started is removed all the same).
#include "argument_counts.hpp"
#include "command_outputs.hpp"
#include "device_argument.hpp"
#include "host_api.hpp"
#include "sonocore.h"
#include "sonogate.h"
#include "sound_errors.hpp"
#include "stream_target.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace {

constexpr char kSource[] = "sci_pa_cancel";

// Input `position` as a real scalar; NaN for anything else.
double scalarAt(int position)
{
    int *address = nullptr;
    double value = std::nan("");
    if (getVarAddressFromPosition(pvApiCtx, position, &address).iErr != 0 ||
        isDoubleType(pvApiCtx, address) == 0 || isVarComplex(pvApiCtx, address) != 0 ||
        getScalarDouble(pvApiCtx, address, &value) != 0) {
        return std::nan("");
    }
    return value;
}

bool readFade(const char *fname, int position, double *fade)
{
    std::string name;
    if (getInputArgumentType(pvApiCtx, position) != sci_strings ||
        !sono::readTextArgument(fname, position, &name)) {
        Scierror(999, _("%s: Wrong value for input argument #%d: \"fade\" expected.\n"), fname, position);
        return false;
    }
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (name != "fade") {
        Scierror(999, _("%s: Wrong value for input argument #%d: \"fade\" expected.\n"), fname, position);
        return false;
    }
    *fade = scalarAt(position + 1);
    if (!std::isfinite(*fade) || *fade < 0.0) {
        Scierror(999, _("%s: option \"fade\": a number of seconds >= 0 expected.\n"), fname);
        return false;
    }
    return true;
}

} // namespace

int sci_pa_cancel(char *fname, int /*fnameLength*/)
{
    if (!sono::countsAccepted({1, 4}, sono::kNoOutputs)) {
        return 0;
    }
    const int total = *getNbInputArgument(pvApiCtx);
    long long handle = SONO_IMPLICIT_STREAM;
    int idAt = 1;
    if (!sono::readLeadingStreamTarget(fname, &handle, &idAt)) {
        return 0;
    }
    const double id = idAt <= total ? scalarAt(idAt) : std::nan("");
    if (!std::isfinite(id) || id < 1.0 || std::floor(id) != id) {
        Scierror(999, _("%s: Wrong value for input argument #%d: a sound id of pa_schedule expected.\n"),
                 fname, idAt);
        return 0;
    }
    double fade = -1.0;
    if (total == idAt + 1 || total > idAt + 2) {
        Scierror(999,
                 _("%s: Wrong number of input arguments: pa_cancel([s,] id [, \"fade\", t]) expected.\n"),
                 fname);
        return 0;
    }
    if (total == idAt + 2 && !readFade(fname, idAt + 1, &fade)) {
        return 0;
    }
    const int code = cancelSoundByHandle(handle, static_cast<long long>(id), fade);
    if (code != 0) {
        sono::raiseSoundError(fname, code, handle, -1, kSource);
        return 0;
    }
    sono::returnNothing();
    return 0;
}
