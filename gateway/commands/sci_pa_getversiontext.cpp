#include "host_api.hpp"
#include "sonocore.h"
#include "sonogate.h"

namespace {
constexpr char kSource[] = "sci_pa_getversiontext";
}

int sci_pa_getversiontext(char *fname, int /*fnameLength*/)
{
    if (checkInputArgument(pvApiCtx, 0, 0) == 0) {
        return 0;
    }
    if (checkOutputArgument(pvApiCtx, 0, 1) == 0) {
        return 0;
    }
    const int position = *getNbInputArgument(pvApiCtx) + 1;
    char *text = getversiontxt();
    if (text != nullptr) {
        const int status = createSingleString(pvApiCtx, position, text);
        MyHeapFree(text, kSource, __LINE__);
        if (status != 0) {
            Scierror(999, _("%s: Memory allocation error.\n"), fname);
            return 0;
        }
    } else {
        (void)createEmptyMatrix(pvApiCtx, position);
    }
    *assignOutputVariable(pvApiCtx, 1) = position;
    returnArguments(pvApiCtx);
    return 0;
}
