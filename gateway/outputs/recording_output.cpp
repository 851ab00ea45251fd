#include "recording_output.hpp"

#include "host_api.hpp"

namespace sono {

bool createRecording(const char *fname, int position, double *block, int frames, int channels,
                     const char *source)
{
    if (block == nullptr) {
        (void)createEmptyMatrix(pvApiCtx, position);
        return true;
    }
    SciErr status = createMatrixOfDouble(pvApiCtx, position, frames, channels, block);
    MyHeapFree(block, source, __LINE__);
    if (status.iErr != 0) {
        Scierror(999, _("%s: Memory allocation error.\n"), fname);
        printError(&status, 0);
        return false;
    }
    return true;
}

} // namespace sono
