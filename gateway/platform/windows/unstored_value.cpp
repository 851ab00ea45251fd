// Scilab for Windows is built with another compiler than this gateway, whose
// C++ objects (their virtual destructors included) follow another ABI, and
// Scilab 6.1's C interface has no call that frees a value: one that a failed
// struct output leaves (Scilab refused memory) stays allocated.
#include "unstored_value.hpp"

namespace sono {

void dropUnstoredValue(void * /*value*/) {}

} // namespace sono
