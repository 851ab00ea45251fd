#include "stream_run.hpp"

#include "lost_device.hpp"

namespace sono {

namespace {

PaError stopAndClose(PaStream *stream)
{
    const PaError code = Pa_StopStream(stream);
    if (code != paNoError) {
        return code;
    }
    return Pa_CloseStream(stream);
}

// The device went away before the last frame: the sound was not played (or
// the recording not made) in full.
StreamOutcome endLostStream(PaStream *stream, PaError activity, PaHostApiIndex hostApi)
{
    const PaError reported = activity < 0 ? activity : paNoError;
    if (isJackHostApi(hostApi)) {
        rememberLostJackServer();
        return {reported != paNoError ? reported : paDeviceUnavailable, true};
    }
    const PaError ending = stopAndClose(stream);
    if (reported != paNoError) {
        return {reported, false};
    }
    return {ending != paNoError ? ending : paDeviceUnavailable, false};
}

} // namespace

const PaDeviceInfo *deviceForStream(PaDeviceIndex device, PaError *refusal)
{
    const PaDeviceInfo *info = Pa_GetDeviceInfo(device);
    if (info == nullptr) {
        *refusal = paInvalidDevice;
        return nullptr;
    }
    if (jackServerWasLost() && isJackHostApi(info->hostApi)) {
        *refusal = paDeviceUnavailable;
        return nullptr;
    }
    return info;
}

StreamOutcome runStreamToEnd(const StreamRequest &request)
{
    PaStream *stream = nullptr;
    PaError code = Pa_OpenStream(&stream, request.input, request.output, request.sampleRate,
                                 request.framesPerBuffer, request.flags, request.callback,
                                 request.userData);
    if (code != paNoError) {
        return {code, false};
    }
    code = Pa_StartStream(stream);
    if (code != paNoError) {
        return {code, false};
    }
    PaError activity = 0;
    while ((activity = Pa_IsStreamActive(stream)) == 1) {
        Pa_Sleep(request.pollMilliseconds);
    }
    // A negative answer after the last frame changes nothing: the stream is
    // stopped and closed as usual.
    if (!request.reachedEnd(request.userData)) {
        return endLostStream(stream, activity, request.hostApi);
    }
    return {stopAndClose(stream), false};
}

} // namespace sono
