#include "engine_error.hpp"

#include "host_api.hpp"
#include "interrupt_wiring.hpp"
#include "sonocore.h"

namespace sono {

void raiseEngineError(const char *fname, int code, const char *source)
{
    if (code == SONO_INTERRUPTED) {
        raiseInterrupted(fname);
        return;
    }
    char *text = pa_geterror(code);
    if (text == nullptr) {
        Scierror(999, _("%s: unknown error.\n"), fname);
        return;
    }
    Scierror(999, _("%s: error: \"%s\".\n"), fname, text);
    MyHeapFree(text, source, __LINE__);
}

} // namespace sono
