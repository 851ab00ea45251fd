/*
 * Fetches an argument's address from the host; when that fails, argumentAddress hands the status
 * to raiseUnreadable, which raises the message and prints the record, and returns false.
 */
#include "argument_address.hpp"

namespace sono {

void raiseUnreadable(const char *fname, int position, SciErr &status)
{
    Scierror(999, _("%s: Can not read input argument #%d.\n"), fname, position);
    printError(&status, 0);
}

bool argumentAddress(const char *fname, int position, int **address)
{
    SciErr status = getVarAddressFromPosition(pvApiCtx, position, address);
    if (status.iErr != 0) {
        raiseUnreadable(fname, position, status);
        return false;
    }
    return true;
}

} // namespace sono
