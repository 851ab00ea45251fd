// sono_audiowrite(file, y, rate [, "bits", bits]): writes y (frames x
// channels) to a sound file whose format the extension gives; bits 8, 16,
// 24, 32 or "float" where the format has a depth (24 by default).
#include "argument_counts.hpp"
#include "command_outputs.hpp"
#include "file_error.hpp"
#include "host_api.hpp"
#include "scalar_argument.hpp"
#include "sonocore.h"
#include "sonogate.h"
#include "stream_arguments.hpp"
#include "stream_options.hpp"
#include "device_argument.hpp"

#include <string>

namespace {
constexpr char kSource[] = "sci_sono_audiowrite";
}

int sci_sono_audiowrite(char *fname, int /*fnameLength*/)
{
    sono::StreamCall call;
    if (!sono::readStreamCall(fname, {3, 3}, sono::kNoOutputs, sono::kBits, true, &call)) {
        return 0;
    }
    std::string path;
    sono::SampleMatrix y;
    int rate = 0;
    if (!sono::readTextArgument(fname, 1, &path) || !sono::readSampleMatrix(fname, 2, &y) ||
        !sono::readScalarArgument(fname, 3, sono::recordArgumentMessage(), &rate)) {
        return 0;
    }
    // An empty matrix has no columns to tell: a file of one channel and no frames.
    const bool empty = y.rows * y.columns == 0;
    char *message = nullptr;
    const int code = writeSoundFile(path.c_str(), y.values, empty ? 0 : y.rows, empty ? 1 : y.columns, rate,
                                    call.options.bits, &message);
    if (code != 0) {
        sono::raiseFileError(fname, code, message, kSource);
        return 0;
    }
    sono::returnNothing();
    return 0;
}
