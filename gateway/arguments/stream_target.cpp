/*
 * Turns an input into the number of the stream a command acts on, and hands a started stream back
 * as a handle. A handle pairs a number with a session token, checked on reading and written by
 * returnStarted. A call without a leading handle means the implicit stream, which gets no handle
 * in return.
 */
#include "stream_target.hpp"

#include "command_outputs.hpp"
#include "host_api.hpp"
#include "sonocore.h"
#include "stream_handle.hpp"

#include <cmath>
#include <string>

namespace sono {

namespace {

// Copies the host's token and frees it; a null token gives an empty text.
std::string sessionToken()
{
    char *token = getSessionToken();
    std::string text = token != nullptr ? token : "";
    if (token != nullptr) {
        MyHeapFree(token, "stream_target", __LINE__);
    }
    return text;
}

} // namespace

// Raises nothing, so it can be used to probe an optional argument.
bool isStreamHandle(int position)
{
    HandleValue value;
    return readHandle(position, &value);
}

bool readStreamTarget(const char *fname, int position, long long *handle)
{
    HandleValue value;
    if (!readHandle(position, &value)) {
        Scierror(999,
                 _("%s: Wrong type for input argument #%d: a stream handle expected, as s = pa_open(...) "
                   "gives one.\n"),
                 fname, position);
        return false;
    }
    // Compared before the number, which has a meaning just within its own session.
    if (value.token != sessionToken()) {
        Scierror(999,
                 _("%s: the stream handle of input argument #%d belongs to another Scilab session; "
                   "pa_streams() lists this session's streams.\n"),
                 fname, position);
        return false;
    }
    const double number = value.number;
    // Decided before any cast, as converting NaN or a huge double to long long is undefined.
    const bool whole =
        std::isfinite(number) && number >= 0.0 && number < 9.0e15 && std::floor(number) == number;
    // pa_streams() names the implicit stream 0: always there, as without a handle.
    if (!whole || (number != 0.0 && getStreamState(static_cast<long long>(number)) == SONO_STATE_COLLECTED)) {
        Scierror(999,
                 _("%s: stream %s is not open: pa_wait() has collected it; pa_streams() lists the "
                   "streams.\n"),
                 fname, whole ? std::to_string(static_cast<long long>(number)).c_str() : "?");
        return false;
    }
    *handle = static_cast<long long>(number);
    return true;
}

// `*next` is where the remaining arguments start: 2 after a handle, 1 without.
bool readLeadingStreamTarget(const char *fname, long long *handle, int *next)
{
    *handle = SONO_IMPLICIT_STREAM;
    *next = 1;
    if (!isStreamHandle(1)) {
        return true;
    }
    *next = 2;
    return readStreamTarget(fname, 1, handle);
}

bool returnStarted(const char *fname, long long handle)
{
    if (handle == SONO_IMPLICIT_STREAM) {
        returnNothing();
        return true;
    }
    const std::string token = sessionToken();
    return returnOutputs(fname, 1, !createHandle(outputPosition(1), handle, token.c_str()));
}

} // namespace sono
