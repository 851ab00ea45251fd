// The shape shared by the numeric query commands.
#ifndef SONO_QUERY_COMMAND_HPP
#define SONO_QUERY_COMMAND_HPP

#include "command_outputs.hpp"

namespace sono {

// No input, `minOutputs` to 1 outputs; returns `query()` as a real scalar.
int runNumericQuery(char *fname, int (*query)(), int minOutputs, CreateFailure onFailure);

} // namespace sono

#endif
