/*
 * Gives Scilab the version text as a string, or an empty matrix when getversiontxt returns null.
 */
#include "argument_counts.hpp"
#include "command_outputs.hpp"
#include "host_api.hpp"
#include "sonocore.h"
#include "sonogate.h"

namespace {
constexpr char kSource[] = "sci_pa_getversiontext";
}

int sci_pa_getversiontext(char *fname, int /*fnameLength*/)
{
    if (!sono::countsAccepted({0, 0}, {0, 1})) {
        return 0;
    }
    const int position = sono::outputPosition(1);
    char *text = getversiontxt();
    int refused = 0;
    if (text != nullptr) {
        refused = createSingleString(pvApiCtx, position, text);
        // The text is the caller's to release, whether or not the string was created; refused
        // carries that outcome on.
        MyHeapFree(text, kSource, __LINE__);
    } else {
        (void)createEmptyMatrix(pvApiCtx, position);
    }
    (void)sono::returnOutputs(fname, 1, refused != 0);
    return 0;
}
