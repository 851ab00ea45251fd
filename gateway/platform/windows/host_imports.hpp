// Binding the host's functions (host_imports.cpp) as the gateway loads.
#ifndef SONO_HOST_IMPORTS_HPP
#define SONO_HOST_IMPORTS_HPP

namespace sono {

// Finds every function of host_functions.def in the process; false (each
// missing one named on stderr) when one is not there.
bool bindHostFunctions();

} // namespace sono

#endif
