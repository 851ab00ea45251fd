// Scilab's functions found by name in the modules of the running process, on
// Windows: no import library of Scilab's is needed to build the toolbox.
#ifndef SONO_HOST_LOOKUP_HPP
#define SONO_HOST_LOOKUP_HPP

#include "sonohost.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The address of the host's function `name`: the first of Scilab 6.1.1's
 * DLLs that is loaded and exports it, else the process's program (a program
 * that plays the host, as the tests' does). Nothing is loaded that the
 * process has not loaded already. NULL: no module has it. */
SONOHOST_API void *sonoHostFunction(const char *name);

#ifdef __cplusplus
}
#endif

#endif
