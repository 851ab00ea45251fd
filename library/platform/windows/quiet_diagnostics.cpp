// Windows has neither alsa-lib nor libjack, whose probing prints on the
// console: nothing to keep quiet, only the choice to read.
#include "quiet_diagnostics.hpp"

#include <cstdlib>
#include <cstring>

namespace sono {

bool diagnosticsWanted()
{
    const char *value = std::getenv("SONO_VERBOSE");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

void applyDiagnosticsChoice(bool /*verbose*/) {}

} // namespace sono
