// [y, rate, info] = sono_audioread(file [, [first, last]]): the frames of a
// sound file of any format libsndfile reads, as frames x channels doubles
// (the toolbox's orientation; frames first..last, counted from 1, when
// given), its rate, and a struct of its format, subtype, bits, frames,
// channels and rate.
#include "argument_address.hpp"
#include "argument_counts.hpp"
#include "command_outputs.hpp"
#include "echoed_text.hpp"
#include "engine_hints.hpp"
#include "file_error.hpp"
#include "hint_output.hpp"
#include "integer_argument.hpp"
#include "host_api.hpp"
#include "recording_output.hpp"
#include "sonocore.h"
#include "sonogate.h"
#include "struct_output.hpp"
#include "device_argument.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace {

// Reads a sound file into output 1, with the rate and a format struct added when asked for. The
// optional range is checked first, then readSoundFile fills info and gets the matrix memory
// through the RecordingMatrix callback. Failures are sorted from the most specific: a refused
// matrix, then lack of memory, then any other file error.
constexpr char kSource[] = "sci_sono_audioread";

// [first, last]: two whole numbers, 1 <= first, first - 1 <= last; doubles
// or integers of any type.
bool readRange(const char *fname, long long *first, long long *last)
{
    int *address = nullptr;
    if (!sono::argumentAddress(fname, 2, &address)) {
        return false;
    }
    int rows = 0;
    int columns = 0;
    double *data = nullptr;
    std::vector<double> integers;
    bool doubles = false;
    // Integer input is converted into the local vector and data points into it, so the vector is
    // declared outside this branch to outlive the tests below. Despite its name, doubles means
    // that the values were read, whichever type they had.
    if (sono::isIntegerArgument(address)) {
        doubles = sono::readIntegerValues(address, &rows, &columns, &integers);
        data = integers.data();
    } else {
        doubles = isDoubleType(pvApiCtx, address) != 0 && isVarComplex(pvApiCtx, address) == 0 &&
                  getMatrixOfDouble(pvApiCtx, address, &rows, &columns, &data).iErr == 0;
    }
    const double *values = data;
    // The size test must precede values[0] and values[1], as a smaller matrix has no such
    // elements. A last one below first is an empty range: [5, 4] passes with no frames, [5, 3] is
    // refused. The bound 9e15 lies below 2^53, where doubles still hold every whole number
    // exactly, so the casts to long long lose nothing.
    const bool whole = doubles && rows * columns == 2 && std::isfinite(values[0]) &&
                       std::isfinite(values[1]) && std::floor(values[0]) == values[0] &&
                       std::floor(values[1]) == values[1] && values[0] >= 1 && values[1] >= values[0] - 1 &&
                       values[1] < 9e15;
    if (!whole) {
        Scierror(999,
                 _("%s: Wrong value for input argument #%d: [first, last] frames expected (whole numbers, 1 "
                   "<= first <= last + 1).\n"),
                 fname, 2);
        return false;
    }
    *first = static_cast<long long>(values[0]);
    *last = static_cast<long long>(values[1]);
    return true;
}

// What a read that found no memory asked for, naming the file.
std::string memoryDetail(const std::string &path, long long frames, int channels)
{
    // The size is multiplied as doubles, so a huge frame count cannot overflow an integer. At 8
    // bytes a sample, 1000 frames of 2 channels come to 16000 bytes.
    return "\"" + sono::echoed(path) + "\": " + std::to_string(frames) + " frames of " +
           std::to_string(channels) + (channels == 1 ? " channel" : " channels") + " asked for, " +
           sono::memorySize(static_cast<double>(frames) * channels * 8.0) +
           " as doubles; read it in parts with sono_audioread(file, [first, last])";
}

} // namespace

int sci_sono_audioread(char *fname, int /*fnameLength*/)
{
    if (!sono::countsAccepted({1, 2}, {0, 3})) {
        return 0;
    }
    std::string path;
    long long first = 1;
    // A negative last means up to the end of the file. readRange cannot produce one, since it
    // demands last >= first - 1 >= 0.
    long long last = -1;
    if (!sono::readTextArgument(fname, 1, &path) ||
        (*getNbInputArgument(pvApiCtx) == 2 && !readRange(fname, &first, &last))) {
        return 0;
    }
    sono::RecordingMatrix y(sono::outputPosition(1));
    sonoSoundFileInfo info{};
    char *message = nullptr;
    const int code =
        readSoundFile(path.c_str(), first, last, sono::RecordingMatrix::allocate, &y, &info, &message);
    // The refusal has its own text, built from the size the matrix was asked for, so the library's
    // message is released unused.
    if (y.refused()) {
        if (message != nullptr) {
            MyHeapFree(message, kSource, __LINE__);
        }
        y.raiseRefusal(fname, memoryDetail(path, y.askedFrames(), y.askedChannels()));
        return 0;
    }
    if (code == paInsufficientMemory) {
        if (message != nullptr) {
            MyHeapFree(message, kSource, __LINE__);
        }
        // Both ends count, hence the + 1: [101, 300] is reported as 200 frames, and a whole file
        // of 5000 as 5000 - 1 + 1 = 5000.
        const long long to = last < 0 ? info.frames : last;
        sono::raiseEngineErrorWithHint(fname, code, kSource,
                                       memoryDetail(path, to - first + 1, info.channels));
        return 0;
    }
    if (code != 0) {
        sono::raiseFileError(fname, code, message, kSource);
        return 0;
    }
    y.finish();
    // Outputs are filled without gaps: wanting the third means creating the second too.
    const int outputs = sono::outputWanted(3) ? 3 : sono::outputWanted(2) ? 2 : 1;
    bool refused = outputs >= 2 && createScalarDouble(pvApiCtx, sono::outputPosition(2),
                                                      static_cast<double>(info.sampleRate)) != 0;
    if (!refused && outputs == 3) {
        // Each entry is a name, a number and a text. A null text marks a numeric field, and the
        // text fields carry an unused 0.0. The count passed to createStruct must match the number
        // of entries.
        const sono::StructField fields[] = {
            {"format", 0.0, info.format},
            {"subtype", 0.0, info.subtype},
            {"bits", static_cast<double>(info.bits), nullptr},
            {"frames", static_cast<double>(info.frames), nullptr},
            {"channels", static_cast<double>(info.channels), nullptr},
            {"rate", static_cast<double>(info.sampleRate), nullptr},
        };
        refused = !sono::createStruct(sono::outputPosition(3), fields, 6);
    }
    (void)sono::returnOutputs(fname, outputs, refused);
    return 0;
}
