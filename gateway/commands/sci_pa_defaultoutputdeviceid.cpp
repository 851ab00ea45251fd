/*
 * Gives Scilab the default output device's number, as a real scalar.
 */
#include "query_command.hpp"
#include "sonocore.h"
#include "sonogate.h"

int sci_pa_defaultoutputdeviceid(char *fname, int /*fnameLength*/)
{
    return sono::runNumericQuery(fname, getDefaultOutputDeviceID, 0, sono::CreateFailure::Reported);
}
