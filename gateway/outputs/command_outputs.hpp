// How every command hands its values to the interpreter: output k is created
// at position (number of inputs + k), then outputs 1..n are assigned their
// positions and returned at once. A creation the host refuses raises
// "NAME: Memory allocation error." and returns nothing.
#ifndef SONO_COMMAND_OUTPUTS_HPP
#define SONO_COMMAND_OUTPUTS_HPP

#include "host_api.hpp"

namespace sono {

// Where output k is created.
int outputPosition(int k);

// Whether the caller asked for at least k outputs.
bool outputWanted(int k);

// Whether a refused creation raises its message; the query commands whose
// only failure is that one stay silent.
enum class CreateFailure { Silent, Reported };

// The tail of a command whose first `count` outputs have been created:
// `refused` (a creation failed) raises the allocation message, unless
// Silent, and gives false; otherwise assigns and returns the outputs.
bool returnOutputs(const char *fname, int count, bool refused,
                   CreateFailure onRefusal = CreateFailure::Reported);

// The same for an output the host created, or refused with a status record:
// the record is printed first, then the message is raised.
bool returnOutputs(const char *fname, int count, SciErr status);

// The tail of a command that gives no value.
void returnNothing();

} // namespace sono

#endif
