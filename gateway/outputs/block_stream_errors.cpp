/*
 * Words the refusals of block reads and writes: a missing side is named from the side argument,
 * since the code is the same for both, and other codes go to raiseEngineError.
 */
#include "block_stream_errors.hpp"

#include "engine_error.hpp"
#include "host_api.hpp"
#include "sonocore.h"

namespace sono {

void raiseBlockStreamError(const char *fname, int code, BlockSide side, const char *source)
{
    if (code != SONO_NO_SUCH_SIDE) {
        raiseEngineError(fname, code, source);
    } else if (side == BlockSide::output) {
        Scierror(999, _("%s: the stream has no output side.\n"), fname);
    } else {
        Scierror(999, _("%s: the stream has no input side.\n"), fname);
    }
}

void raiseColumnMismatch(const char *fname, int rows, int columns, int channels)
{
    // A transposed block is assumed only when the matrix is also wider than tall: 2 x 480 on 2
    // channels gets the advice, 4 x 3 on 4 channels does not.
    if (rows == channels && columns > rows) {
        Scierror(
            999,
            _("%s: the matrix has %d columns, but the stream plays %d channels: rows are frames and columns "
              "channels; for %d frames of %d channels, write its transpose y'.\n"),
            fname, columns, channels, columns, channels);
        return;
    }
    Scierror(999, _("%s: the matrix has %d columns, but the stream plays %d channels.\n"), fname, columns,
             channels);
}

} // namespace sono
