#include "background_stream.hpp"

#include "call_forms.hpp"

#include "command_outputs.hpp"
#include "discarded_recording.hpp"
#include "engine_error.hpp"
#include "engine_hints.hpp"
#include "host_api.hpp"
#include "interrupt_wiring.hpp"
#include "recording_output.hpp"
#include "stream_arguments.hpp"
#include "stream_report.hpp"

namespace sono {

bool checkInputChannels(const char *fname, const char *source, int channels)
{
    if (channels >= 1) {
        return true;
    }
    raiseEngineError(fname, paInvalidChannelCount, source);
    return false;
}

bool convertPlayedMatrix(const char *fname, const char *source, const SampleMatrix &y, sonoStreamSetup *setup)
{
    float *samples = playedSamples(fname, source, y);
    if (samples == nullptr) {
        return false;
    }
    setup->playSamples = samples;
    setup->outChannels = y.columns;
    setup->frames = y.rows;
    return true;
}

bool readPlayRecordSetup(const char *fname, const char *source, int given, const StreamOptions &options,
                         SampleMatrix *y, sonoStreamSetup *setup)
{
    if (!readSampleMatrix(fname, 1, y)) {
        return false;
    }
    const char *playMessage = playArgumentMessage();
    const char *recordMessage = recordArgumentMessage();
    if (!readOrDefault(fname, given, 2, playMessage, getDefaultOutputSampleRate, &setup->sampleRate) ||
        !readOrDefault(
            fname, given, 3, recordMessage, [] { return kDefaultRecordChannels; }, &setup->inChannels) ||
        !readDeviceOrDefault(fname, given, 4, Direction::output, playMessage, getDefaultOutputDeviceID,
                             &setup->outDevice) ||
        !readDeviceOrDefault(fname, given, 5, Direction::input, recordMessage, getDefaultInputDeviceID,
                             &setup->inDevice) ||
        !reconcileInputCount(fname, given, 3, options, &setup->inChannels) ||
        !checkInputChannels(fname, source, setup->inChannels) ||
        !checkChannelMaps(fname, options, y->columns, setup->outDevice, setup->inChannels, setup->inDevice) ||
        !checkBlockSize(fname, options, setup->sampleRate)) {
        return false;
    }
    // Converted last: no failure above has a buffer to release.
    return convertPlayedMatrix(fname, source, *y, setup);
}

bool startStream(const char *fname, const char *source, const sonoStreamSetup &setup, StreamOptions &options,
                 const SampleMatrix *y, bool framesArgument, long long *handle)
{
    if (y != nullptr) {
        warnAboutOrientation(fname, y->rows, y->columns, MatrixUse::played);
    }
    const int code = startStreamWithHandle(&setup, options.forLibrary(), handle);
    warnAboutDiscardedRecording(fname);
    if (code != 0) {
        StreamRequest request;
        request.outDevice = setup.outDevice;
        request.outChannels = setup.outChannels;
        request.inDevice = setup.inDevice;
        request.inChannels = setup.inChannels;
        request.rate = setup.sampleRate;
        request.options = options.forLibrary();
        request.framesGiven = framesArgument;
        request.framesAsGiven = framesArgument ? numberAsGiven(1) : 0.0;
        request.frames = setup.frames;
        raiseStreamError(fname, code, source, request);
        return false;
    }
    return true;
}

long long *handleSlot(long long *slot) { return assignsHandle() ? slot : nullptr; }

bool startPlayRecord(const char *fname, const char *source, long long *handle)
{
    StreamCall stream;
    if (!readStreamCall(fname, &stream)) {
        return false;
    }
    sonoStreamSetup setup{};
    SampleMatrix y;
    return readPlayRecordSetup(fname, source, stream.positional, stream.options, &y, &setup) &&
           startStream(fname, source, setup, stream.options, &y, false, handle);
}

void returnEndedStream(const char *fname, const char *source, long long handle)
{
    int active = 0;
    sonoStreamReport live{};
    if (getStreamReportByHandle(handle, &active, &live) == 0 && live.untilStopped != 0) {
        Scierror(999, _("%s: the stream runs until pa_stop(); call pa_stop() first.\n"), fname);
        return;
    }
    int frames = 0;
    int channels = 0;
    int error = 0;
    sonoStreamReport report{};
    watchInterrupt();
    double *block = waitStreamByHandle(handle, &frames, &channels, &report, &error);
    warnAboutXruns(fname, report);
    warnAboutGaps(fname, report);
    if (error != 0) {
        if (block != nullptr) {
            MyHeapFree(block, source, __LINE__);
        }
        raiseEngineError(fname, error, source);
        return;
    }
    if (!createRecording(fname, outputPosition(1), block, frames, channels, source)) {
        return;
    }
    const int outputs = outputWanted(2) ? 2 : 1;
    if (outputs == 2 && !createReport(fname, outputPosition(2), report)) {
        return;
    }
    (void)returnOutputs(fname, outputs, false);
}

} // namespace sono
