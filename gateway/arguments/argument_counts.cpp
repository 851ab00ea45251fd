/*
 * Refuses an assigned result by the entry's record first, because the host's check of 0 to 1
 * outputs would let one assigned output pass.
 */
#include "argument_counts.hpp"

namespace sono {

CallerOutputs &callerOutputs()
{
    static CallerOutputs outputs;
    return outputs;
}

bool nothingAskedFor()
{
    const CallerOutputs &caller = callerOutputs();
    if (caller.name != nullptr && caller.asked == 1) {
        Scierror(999, _("%s: Wrong number of output argument(s): %d expected.\n"), caller.name, 0);
        return false;
    }
    return checkOutputArgument(pvApiCtx, 0, 1) != 0;
}

} // namespace sono
