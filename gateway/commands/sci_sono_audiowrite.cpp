// sono_audiowrite(file, y, rate [, "bits", bits]): writes y (frames x
// channels) to a sound file whose format the extension gives; bits 8, 16,
// 24, 32 or "float" where the format has a depth (24 by default).
#include "argument_counts.hpp"
#include "call_forms.hpp"
#include "command_outputs.hpp"
#include "echoed_text.hpp"
#include "engine_error.hpp"
#include "file_error.hpp"
#include "hint_output.hpp"
#include "host_api.hpp"
#include "scalar_argument.hpp"
#include "sonocore.h"
#include "sonogate.h"
#include "stream_arguments.hpp"
#include "stream_options.hpp"
#include "device_argument.hpp"

#include <cmath>
#include <string>

namespace {

constexpr char kSource[] = "sci_sono_audiowrite";

// The samples beyond full scale, which every sample type but float clips.
long long samplesBeyondFullScale(const sono::SampleMatrix &y)
{
    long long count = 0;
    const long long total = static_cast<long long>(y.rows) * y.columns;
    for (long long i = 0; i < total; ++i) {
        count += std::fabs(y.values[i]) > 1.0 ? 1 : 0;
    }
    return count;
}

} // namespace

int sci_sono_audiowrite(char *fname, int /*fnameLength*/)
{
    sono::StreamCall call;
    if (!sono::readStreamCall(fname, &call)) {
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
    sono::warnAboutOrientation(fname, y.rows, y.columns, sono::MatrixUse::written);
    char *message = nullptr;
    const int code = writeSoundFile(path.c_str(), y.values, empty ? 0 : y.rows, empty ? 1 : y.columns, rate,
                                    call.options.bits, &message);
    if (code != 0) {
        sono::raiseFileError(fname, code, message, kSource);
        return 0;
    }
    const long long clipped = call.options.bits == SONO_BITS_FLOAT || empty ? 0 : samplesBeyondFullScale(y);
    if (clipped > 0) {
        sono::printWarning(fname, std::to_string(clipped) + (clipped == 1 ? " sample" : " samples") +
                                      " beyond -1..1 clipped to full scale in \"" + sono::echoed(path) +
                                      "\"; scale the matrix into -1..1 (y / max(abs(y))), or write "
                                      "\"bits\", \"float\" to keep the values as they are");
    }
    sono::returnNothing();
    return 0;
}
