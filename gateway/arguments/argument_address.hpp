// The first step of reading any input: the host's address of the argument.
#ifndef SONO_ARGUMENT_ADDRESS_HPP
#define SONO_ARGUMENT_ADDRESS_HPP

#include "host_api.hpp"

namespace sono {

// Raises "Can not read input argument #position", then prints the host's
// status record.
void raiseUnreadable(const char *fname, int position, SciErr &status);

// The address of input `position`; false after raiseUnreadable when the host
// cannot reach it.
bool argumentAddress(const char *fname, int position, int **address);

} // namespace sono

#endif
