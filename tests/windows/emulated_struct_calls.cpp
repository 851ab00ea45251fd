// Scilab 6's struct calls, which the gateway's DLL binds with the rest of the
// host (host_functions.def), for the program that plays the host: the
// emulated host makes no Scilab values, so each creation is refused (the
// commands tested here make no struct).
#define __API_SCILAB_UNSAFE__
extern "C" {
#include "api_scilab.h"
}

extern "C" {

scilabVar scilab_internal_createStruct_unsafe(scilabEnv) { return nullptr; }
scilabStatus scilab_internal_addField_unsafe(scilabEnv, scilabVar, const wchar_t *) { return STATUS_ERROR; }
scilabStatus scilab_internal_setStructMatrix2dData_unsafe(scilabEnv, scilabVar, const wchar_t *, int, int,
                                                          scilabVar)
{
    return STATUS_ERROR;
}
scilabVar scilab_internal_createDouble_unsafe(scilabEnv, double) { return nullptr; }
scilabVar scilab_internal_createDoubleMatrix2d_unsafe(scilabEnv, int, int, int) { return nullptr; }
scilabStatus scilab_internal_setDoubleArray_unsafe(scilabEnv, scilabVar, const double *)
{
    return STATUS_ERROR;
}
scilabVar scilab_internal_createEmptyMatrix_unsafe(scilabEnv) { return nullptr; }
scilabVar scilab_internal_createString_unsafe(scilabEnv, const wchar_t *) { return nullptr; }
scilabVar scilab_internal_createStringMatrix2d_unsafe(scilabEnv, int, int) { return nullptr; }
scilabStatus scilab_internal_setStringArray_unsafe(scilabEnv, scilabVar, const wchar_t *const *)
{
    return STATUS_ERROR;
}

} // extern "C"
