/*
 * Reads one scalar input into a 32-bit integer, with a message for each way it can fail.
 * readScalarArgument fetches the address and leaves the rest to readScalarAt, which sends integers
 * of the newer commands to their own reader. numberAsGiven reads the same input again without
 * truncating, for messages that must show what the user typed.
 */
#include "scalar_argument.hpp"

#include "dispatch.hpp"
#include "integer_argument.hpp"
#include "sono_int32.hpp"

#include <cmath>
#include <vector>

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

namespace {

// An integer of any type holds a whole number: a newer command takes it as
// the double it equals.
bool readIntegerScalar(const char *fname, int position, int *address, int *value)
{
    if (!isSingleElement(address)) {
        Scierror(999, _("%s: Wrong size for input argument #%d.\n"), fname, position);
        return false;
    }
    int rows = 0;
    int columns = 0;
    std::vector<double> values;
    if (!readIntegerValues(address, &rows, &columns, &values) || values.size() != 1) {
        Scierror(999, _("%s: No more memory.\n"), fname);
        return false;
    }
    *value = truncateToInt32(values[0]);
    return true;
}

} // namespace

bool readScalarAt(const char *fname, int position, int *address, const char *wrongTypeMessage, int *value)
{
    if (isDoubleType(pvApiCtx, address) == 0) {
        // For an original command the warning comes first and control then falls through to the
        // type error, so an integer is still refused.
        if (isIntegerArgument(address)) {
            if (!keepsItsAnswers(fname)) {
                return readIntegerScalar(fname, position, address, value);
            }
            warnAboutIntegerArgument(fname, position, address);
        }
        Scierror(999, wrongTypeMessage, fname, position);
        return false;
    }
    // Size is judged before realness, so a complex 2 x 2 matrix gets the size message.
    if (!isSingleElement(address)) {
        Scierror(999, _("%s: Wrong size for input argument #%d.\n"), fname, position);
        return false;
    }
    if (isVarComplex(pvApiCtx, address) != 0) {
        Scierror(999, _("%s: Wrong type for input argument #%d: Real scalar expected.\n"), fname, position);
        return false;
    }
    double number = 0.0;
    if (getScalarDouble(pvApiCtx, address, &number) != 0) {
        Scierror(999, _("%s: No more memory.\n"), fname);
        return false;
    }
    *value = truncateToInt32(number);
    return true;
}

double numberAsGiven(int position)
{
    int *address = nullptr;
    double number = 0.0;
    // The host is asked directly because argumentAddress would raise a message on failure.
    if (getVarAddressFromPosition(pvApiCtx, position, &address).iErr != 0 || !isSingleElement(address)) {
        return NAN;
    }
    if (isIntegerArgument(address)) {
        int rows = 0;
        int columns = 0;
        std::vector<double> values;
        return readIntegerValues(address, &rows, &columns, &values) && values.size() == 1 ? values[0] : NAN;
    }
    if (isDoubleType(pvApiCtx, address) == 0 || isVarComplex(pvApiCtx, address) != 0 ||
        getScalarDouble(pvApiCtx, address, &number) != 0) {
        return NAN;
    }
    // An input of 3e9 comes back as 3000000000 here, whereas readScalarAt stores INT32_MIN for it.
    return number;
}

} // namespace sono
