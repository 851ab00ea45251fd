// Whether a stream would open, asked of PortAudio without opening one.
#include "sonocore.h"

#include "portaudio_bracket.hpp"
#include "stream_session.hpp"

int isFormatSupported(int device, int channels, int sampleRate, int input)
{
    const sono::StreamBracket bracket;
    if (!bracket.isOpen()) {
        return bracket.status();
    }
    // The engines' own device check and parameters, so that the answer is
    // theirs.
    PaError refusal = paNoError;
    const PaDeviceInfo *info = sono::deviceForStream(device, &refusal);
    if (info == nullptr) {
        return refusal;
    }
    const PaStreamParameters parameters = sono::parametersFor(
        {true, device, channels}, input != 0 ? info->defaultLowInputLatency : info->defaultLowOutputLatency);
    const PaError code = Pa_IsFormatSupported(input != 0 ? &parameters : nullptr,
                                              input != 0 ? nullptr : &parameters, sampleRate);
    return code == paFormatIsSupported ? 0 : code;
}
