// Everything the gateway imports from the host: Scilab's gateway interface,
// its error output and core routines, and the operations of libsonohost.
#ifndef SONO_HOST_API_HPP
#define SONO_HOST_API_HPP

extern "C" {
#include "api_scilab.h"
#include "Scierror.h"
#include "freeArrayOfString.h"
#include "localization.h"
#include "sci_gateway.h"
}

#include "sonohost.h"

#endif
