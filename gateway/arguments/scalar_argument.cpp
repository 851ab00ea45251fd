/*
 * Reads a numeric input into an int: readScalarArgument fetches the address and hands it to
 * readScalarAt, which checks type, size and realness before it reads the value. Callers that
 * already hold the address enter at readScalarAt directly.
 */
#include "scalar_argument.hpp"

#include "sono_int32.hpp"

namespace sono {

bool readScalarArgument(const char *fname, int position, const char *wrongTypeMessage, int *value)
{
    int *address = nullptr;
    if (!argumentAddress(fname, position, &address)) {
        return false;
    }
    return readScalarAt(fname, position, address, wrongTypeMessage, value);
}

bool isSingleElement(int *address)
{
    return isScalar(pvApiCtx, address) != 0 && isHypermatType(pvApiCtx, address) == 0;
}

bool readScalarAt(const char *fname, int position, int *address, const char *wrongTypeMessage, int *value)
{
    if (isDoubleType(pvApiCtx, address) == 0) {
        Scierror(999, wrongTypeMessage, fname, position);
        return false;
    }
    if (!isSingleElement(address)) {
        Scierror(999, _("%s: Wrong size for input argument #%d.\n"), fname, position);
        return false;
    }
    if (isVarComplex(pvApiCtx, address) != 0) {
        Scierror(999, _("%s: Wrong type for input argument #%d: Real scalar expected.\n"), fname, position);
        return false;
    }
    // The value is read as a double and narrowed by truncateToInt32, so 2.9 gives 2, -2.9 gives -2
    // and 1e10 gives INT32_MIN; *value stays untouched when a check fails.
    double number = 0.0;
    if (getScalarDouble(pvApiCtx, address, &number) != 0) {
        Scierror(999, _("%s: No more memory.\n"), fname);
        return false;
    }
    *value = truncateToInt32(number);
    return true;
}

} // namespace sono
