/*
 * Gives Scilab the library's version number as a real scalar.
 */
#include "query_command.hpp"
#include "sonocore.h"
#include "sonogate.h"

int sci_pa_getversion(char *fname, int /*fnameLength*/)
{
    return sono::runNumericQuery(fname, getversion, 0, sono::CreateFailure::Reported);
}
