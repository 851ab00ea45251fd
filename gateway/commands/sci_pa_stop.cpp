// pa_stop([s]): stops the implicit stream (or s); pa_stop("all") stops every
// stream. What a stream recorded until then stays for its pa_wait().
#include "argument_counts.hpp"
#include "command_outputs.hpp"
#include "engine_error.hpp"
#include "host_api.hpp"
#include "sonocore.h"
#include "sonogate.h"
#include "device_argument.hpp"
#include "stream_target.hpp"

#include <string>

namespace {
// Settles which stream is meant, then makes one stop call: a handle or no argument stops a single
// stream, the word "all" stops every one.
constexpr char kSource[] = "sci_pa_stop";
}

int sci_pa_stop(char *fname, int /*fnameLength*/)
{
    if (!sono::countsAccepted({0, 1}, sono::kNoOutputs)) {
        return 0;
    }
    long long handle = SONO_IMPLICIT_STREAM;
    bool every = false;
    // Text is tried only when the argument is no handle. The match is exact: "all" sets every,
    // while "ALL" or a number ends in the error below.
    if (*getNbInputArgument(pvApiCtx) == 1 && !sono::isStreamHandle(1)) {
        std::string word;
        int *address = nullptr;
        every = getVarAddressFromPosition(pvApiCtx, 1, &address).iErr == 0 &&
                isStringType(pvApiCtx, address) != 0 && sono::readTextArgument(fname, 1, &word) &&
                word == "all";
        if (!every) {
            Scierror(999, _("%s: Wrong value for input argument #%d: a stream handle or \"all\" expected.\n"),
                     fname, 1);
            return 0;
        }
    } else if (*getNbInputArgument(pvApiCtx) == 1 && !sono::readStreamTarget(fname, 1, &handle)) {
        return 0;
    }
    // Without an argument, handle still holds SONO_IMPLICIT_STREAM here, so the implicit stream is
    // the one stopped.
    const int code = every ? stopAllStreams() : stopStreamByHandle(handle);
    if (code != 0) {
        sono::raiseEngineError(fname, code, kSource);
        return 0;
    }
    sono::returnNothing();
    return 0;
}
