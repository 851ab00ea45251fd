#include "stream_run.hpp"

namespace sono {

PaError runStreamToEnd(const StreamRequest &request)
{
    PaStream *stream = nullptr;
    PaError code = Pa_OpenStream(&stream, request.input, request.output, request.sampleRate,
                                 request.framesPerBuffer, request.flags, request.callback,
                                 request.userData);
    if (code != paNoError) {
        return code;
    }
    code = Pa_StartStream(stream);
    if (code != paNoError) {
        return code;
    }
    while (Pa_IsStreamActive(stream) == 1) {
        Pa_Sleep(request.pollMilliseconds);
    }
    code = Pa_StopStream(stream);
    if (code != paNoError) {
        return code;
    }
    return Pa_CloseStream(stream);
}

} // namespace sono
