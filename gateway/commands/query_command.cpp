/*
 * Runs a query that takes no arguments and returns its int as a double; with minOutputs 0, a call
 * may name no output.
 */
#include "argument_counts.hpp"
#include "query_command.hpp"

#include "command_outputs.hpp"
#include "host_api.hpp"

namespace sono {

int runNumericQuery(char *fname, int (*query)(), int minOutputs, CreateFailure onFailure)
{
    if (!countsAccepted({0, 0}, {minOutputs, 1})) {
        return 0;
    }
    const double value = query();
    (void)returnOutputs(fname, 1, createScalarDouble(pvApiCtx, outputPosition(1), value) != 0, onFailure);
    return 0;
}

} // namespace sono
