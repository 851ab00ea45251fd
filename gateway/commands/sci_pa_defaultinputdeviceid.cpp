/*
 * Gives Scilab the default input device's number, as a real scalar.
 */
#include "query_command.hpp"
#include "sonocore.h"
#include "sonogate.h"

int sci_pa_defaultinputdeviceid(char *fname, int /*fnameLength*/)
{
    return sono::runNumericQuery(fname, getDefaultInputDeviceID, 0, sono::CreateFailure::Reported);
}
