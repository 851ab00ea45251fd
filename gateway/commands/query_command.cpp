#include "query_command.hpp"

#include "host_api.hpp"

namespace sono {

int runNumericQuery(char *fname, int (*query)(), int minOutputs, CreateFailure onFailure)
{
    if (checkInputArgument(pvApiCtx, 0, 0) == 0) {
        return 0;
    }
    if (checkOutputArgument(pvApiCtx, minOutputs, 1) == 0) {
        return 0;
    }
    const double value = query();
    if (createScalarDouble(pvApiCtx, *getNbInputArgument(pvApiCtx) + 1, value) != 0) {
        if (onFailure == CreateFailure::Reported) {
            Scierror(999, _("%s: Memory allocation error.\n"), fname);
        }
        return 0;
    }
    *assignOutputVariable(pvApiCtx, 1) = *getNbInputArgument(pvApiCtx) + 1;
    returnArguments(pvApiCtx);
    return 0;
}

} // namespace sono
