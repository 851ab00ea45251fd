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

inline bool countsAccepted(CountRange inputs, CountRange outputs)
{
    return checkInputArgument(pvApiCtx, inputs.least, inputs.most) != 0 &&
           checkOutputArgument(pvApiCtx, outputs.least, outputs.most) != 0;
}

} // namespace sono

#endif
