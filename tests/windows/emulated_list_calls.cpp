// Scilab's list calls, which the gateway's DLL binds with the rest of the
// host (host_functions.def) for a stream's handle (an mlist), for the
// program that plays the host: the emulated host makes no lists, so each
// reads none and each creation is refused (the commands tested here take
// and give no handle).
extern "C" {
#include "api_scilab.h"
}

namespace {

SciErr refused()
{
    SciErr error{};
    error.iErr = 999;
    return error;
}

} // namespace

extern "C" {

int isMListType(void *, int *) { return 0; }
SciErr createMList(void *, int, int, int **) { return refused(); }
SciErr getListItemNumber(void *, int *, int *) { return refused(); }
SciErr getListItemAddress(void *, int *, int, int **) { return refused(); }
SciErr getMatrixOfDoubleInList(void *, int *, int, int *, int *, double **) { return refused(); }
SciErr createMatrixOfDoubleInList(void *, int, int *, int, int, int, const double *) { return refused(); }
SciErr createMatrixOfStringInList(void *, int, int *, int, int, int, const char *const *)
{
    return refused();
}
int getAllocatedMatrixOfString(void *, int *, int *, int *, char ***) { return 1; }
void freeAllocatedMatrixOfString(int, int, char **) {}

} // extern "C"
