/*
 * Gathers the inputs of the play and record commands into call structs, and turns a record call
 * into a stream request. Each reader works from left to right and stops at the first input that
 * fails, so later inputs are not looked at after an error. The settings readers take the position
 * of their first input, which lets commands with different leading inputs share them. Samples are
 * checked and located by readSampleMatrix, then converted separately by playedSamples.
 */
#include "stream_arguments.hpp"

#include "engine_error.hpp"
#include "sonocore.h"

#include <climits>
#include <cstdint>

namespace sono {

bool readSampleMatrix(const char *fname, int position, SampleMatrix *matrix)
{
    int *address = nullptr;
    if (!argumentAddress(fname, position, &address)) {
        return false;
    }
    if (isDoubleType(pvApiCtx, address) == 0) {
        Scierror(999, playArgumentMessage(), fname, position);
        return false;
    }
    // The stack interface reads only the real part and the first page of a
    // matrix, so a complex or N-D one would be played as something else.
    if (isVarComplex(pvApiCtx, address) != 0) {
        Scierror(999, _("%s: Wrong type for input argument #%d: A real matrix expected.\n"), fname, position);
        return false;
    }
    if (isHypermatType(pvApiCtx, address) != 0) {
        Scierror(999, _("%s: Wrong size for input argument #%d: A 2-D matrix expected.\n"), fname, position);
        return false;
    }
    // The host sets the pointer in matrix->values; no copy of the samples is made here. An empty
    // matrix is not refused at this point.
    SciErr status = getMatrixOfDouble(pvApiCtx, address, &matrix->rows, &matrix->columns, &matrix->values);
    if (status.iErr != 0) {
        raiseUnreadable(fname, position, status);
        return false;
    }
    return true;
}

int sampleCountOf(int rows, int columns)
{
    // The product is formed in 64 bits because 50000 x 50000 is 2500000000, more than an int
    // holds; such a size counts as 0 samples.
    const std::int64_t product = static_cast<std::int64_t>(rows) * columns;
    return product > INT_MAX || product < INT_MIN ? 0 : static_cast<int>(product);
}

float *playedSamples(const char *fname, const char *source, const SampleMatrix &matrix)
{
    const int sampleCount = sampleCountOf(matrix.rows, matrix.columns);
    float *samples = convertDoubleToSample(matrix.values, sampleCount);
    if (samples == nullptr) {
        // Null with a positive count is reported as lack of memory. With a count of 0, from an
        // empty or oversized matrix, it is reported as a bad buffer. The null still goes back to
        // the caller, who must stop there.
        raiseEngineError(fname, sampleCount > 0 ? paInsufficientMemory : paBadBufferPtr, source);
    }
    return samples;
}

// One text serves the samples, the rate and the device of a play call.
const char *playArgumentMessage() { return _("%s: Wrong type for input argument #%d: A matrix expected.\n"); }

const char *recordArgumentMessage()
{
    return _("%s: Wrong type for input argument #%d: A scalar expected.\n");
}

bool readRecordSettings(const char *fname, int given, int position, RecordSettings *settings)
{
    const char *message = recordArgumentMessage();
    // Rate, channels and device take three inputs in a row; for readRecordCall, which starts at 2,
    // these are inputs 2, 3 and 4.
    return readOrDefault(fname, given, position, message, getDefaultInputSampleRate, &settings->rate) &&
           readOrDefault(
               fname, given, position + 1, message, [] { return kDefaultRecordChannels; },
               &settings->channels) &&
           readDeviceOrDefault(fname, given, position + 2, Direction::input, message, getDefaultInputDeviceID,
                               &settings->device);
}

bool readPlaySettings(const char *fname, int given, int position, PlaySettings *settings)
{
    const char *message = playArgumentMessage();
    return readOrDefault(fname, given, position, message, getDefaultOutputSampleRate, &settings->rate) &&
           readDeviceOrDefault(fname, given, position + 1, Direction::output, message,
                               getDefaultOutputDeviceID, &settings->device);
}

bool readRecordCall(const char *fname, int given, RecordCall *call)
{
    return readScalarArgument(fname, 1, recordArgumentMessage(), &call->frames) &&
           readRecordSettings(fname, given, 2, &call->settings);
}

bool readPlayCall(const char *fname, int given, PlayCall *call)
{
    return readSampleMatrix(fname, 1, &call->y) && readPlaySettings(fname, given, 2, &call->settings);
}

StreamRequest recordingRequest(const RecordCall &call, const sonoStreamOptions *options)
{
    StreamRequest request;
    request.inDevice = call.settings.device;
    request.inChannels = call.settings.channels;
    request.rate = call.settings.rate;
    request.options = options;
    request.framesGiven = true;
    // Input 1 is read again because call.frames is already truncated: 0.5 has become 0 there but
    // stays 0.5 here. This ties the function to commands whose first input is the frame count.
    request.framesAsGiven = numberAsGiven(1);
    request.frames = call.frames;
    return request;
}

} // namespace sono
