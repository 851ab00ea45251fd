// The first thing every command does: the host's own checks of how many
// inputs and outputs the call has, inputs first. A count out of range gets
// Scilab's own message ("Wrong number of input argument(s)").
#ifndef SONO_ARGUMENT_COUNTS_HPP
#define SONO_ARGUMENT_COUNTS_HPP

#include "host_api.hpp"

namespace sono {

struct CountRange {
    int least;
    int most;
};

// The outputs of a command that returns nothing.
constexpr CountRange kNoOutputs{0, 0};

// What the Scilab 6 entry saw before it raised a statement's output count of
// 0 to 1 (see scilab6_entry.cpp): the command and the outputs its call asked
// for; no name while no such entry runs the command (the numbered dispatch,
// whose host counts a statement as 1 output itself).
struct CallerOutputs {
    const char *name = nullptr;
    int asked = 0;
};
CallerOutputs &callerOutputs();

// A command that returns nothing (kNoOutputs) takes a statement, whose count
// is 1 on a classic host, and refuses an assignment (`o = pa_open(...)`)
// before it starts or queues anything, with the error Scilab 6 itself gives
// once such a command has returned: "NAME: Wrong number of output
// argument(s): 0 expected." (999). More outputs are the host's own count
// check ("0 to 1 expected", 78), as they always were.
bool nothingAskedFor();

inline bool countsAccepted(CountRange inputs, CountRange outputs)
{
    if (checkInputArgument(pvApiCtx, inputs.least, inputs.most) == 0) {
        return false;
    }
    if (outputs.most == 0) {
        return nothingAskedFor();
    }
    return checkOutputArgument(pvApiCtx, outputs.least, outputs.most) != 0;
}

} // namespace sono

#endif
