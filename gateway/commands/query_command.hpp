// The shape shared by the numeric query commands.
#ifndef SONO_QUERY_COMMAND_HPP
#define SONO_QUERY_COMMAND_HPP

namespace sono {

enum class CreateFailure { Silent, Reported };

// No input, `minOutputs` to 1 outputs; returns `query()` as a real scalar.
int runNumericQuery(char *fname, int (*query)(), int minOutputs, CreateFailure onFailure);

} // namespace sono

#endif
