/*
 * Gives Scilab the number of devices, with 1 as minOutputs.
 */
#include "query_command.hpp"
#include "sonocore.h"
#include "sonogate.h"

int sci_pa_getdevicecount(char *fname, int /*fnameLength*/)
{
    return sono::runNumericQuery(fname, getdevicecount, 1, sono::CreateFailure::Silent);
}
