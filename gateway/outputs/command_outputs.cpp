/*
 * Turns created values into a command's results, or a refused creation into an error. Both
 * returnOutputs overloads end in the one taking a flag, so output slots are assigned in one place,
 * after the creations are known to have succeeded.
 */
#include "command_outputs.hpp"

namespace sono {

namespace {

void raiseAllocationError(const char *fname) { Scierror(999, _("%s: Memory allocation error.\n"), fname); }

} // namespace

// With 2 inputs, output 1 is created at position 3 and output 2 at position 4.
int outputPosition(int k) { return *getNbInputArgument(pvApiCtx) + k; }

bool outputWanted(int k) { return *getNbOutputArgument(pvApiCtx) >= k; }

bool returnOutputs(const char *fname, int count, bool refused, CreateFailure onRefusal)
{
    if (refused) {
        if (onRefusal == CreateFailure::Reported) {
            raiseAllocationError(fname);
        }
        return false;
    }
    for (int k = 1; k <= count; ++k) {
        *assignOutputVariable(pvApiCtx, k) = outputPosition(k);
    }
    returnArguments(pvApiCtx);
    return true;
}

bool returnOutputs(const char *fname, int count, SciErr status)
{
    if (status.iErr != 0) {
        printError(&status, 0);
        raiseAllocationError(fname);
        return false;
    }
    return returnOutputs(fname, count, false);
}

void returnNothing()
{
    *assignOutputVariable(pvApiCtx, 1) = 0;
    returnArguments(pvApiCtx);
}

} // namespace sono
