#include "background_stream.hpp"

#include "command_outputs.hpp"
#include "engine_error.hpp"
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

bool readPlayRecordSetup(const char *fname, const char *source, sonoStreamSetup *setup)
{
    SampleMatrix y;
    if (!readSampleMatrix(fname, 1, &y)) {
        return false;
    }
    const char *playMessage = playArgumentMessage();
    const char *recordMessage = recordArgumentMessage();
    if (!readOrDefault(fname, 2, playMessage, getDefaultOutputSampleRate, &setup->sampleRate) ||
        !readOrDefault(
            fname, 3, recordMessage, [] { return kDefaultRecordChannels; }, &setup->inChannels) ||
        !readDeviceOrDefault(fname, 4, Direction::output, playMessage, getDefaultOutputDeviceID,
                             &setup->outDevice) ||
        !readDeviceOrDefault(fname, 5, Direction::input, recordMessage, getDefaultInputDeviceID,
                             &setup->inDevice) ||
        !checkInputChannels(fname, source, setup->inChannels)) {
        return false;
    }
    // Converted last: no failure above has a buffer to release.
    return convertPlayedMatrix(fname, source, y, setup);
}

bool startStream(const char *fname, const char *source, const sonoStreamSetup &setup)
{
    const int code = startBackgroundStream(&setup);
    if (code != 0) {
        raiseEngineError(fname, code, source);
        return false;
    }
    return true;
}

void returnEndedStream(const char *fname, const char *source)
{
    int frames = 0;
    int channels = 0;
    int error = 0;
    sonoStreamReport report{};
    watchInterrupt();
    double *block = waitBackgroundStream(&frames, &channels, &report, &error);
    warnAboutXruns(fname, report);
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
