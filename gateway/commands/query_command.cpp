#include "query_command.hpp"

#include "command_outputs.hpp"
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
    (void)returnOutputs(fname, 1, createScalarDouble(pvApiCtx, outputPosition(1), value) != 0, onFailure);
    return 0;
}

} // namespace sono
