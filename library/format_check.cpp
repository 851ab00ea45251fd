// Whether a stream would open, asked of PortAudio without opening one.
#include "sonocore.h"

#include "lost_device.hpp"
#include "pa_bracket.hpp"

int isFormatSupported(int device, int channels, int sampleRate, int input)
{
    const sono::StreamBracket bracket;
    if (!bracket.isOpen()) {
        return bracket.status();
    }
    const PaDeviceInfo *info = Pa_GetDeviceInfo(device);
    if (info == nullptr) {
        return paInvalidDevice;
    }
    // PortAudio's JACK layer cannot answer for a server lost in this process.
    if (sono::jackServerWasLost() && sono::isJackHostApi(info->hostApi)) {
        return paDeviceUnavailable;
    }
    PaStreamParameters parameters{};
    parameters.device = device;
    parameters.channelCount = channels;
    parameters.sampleFormat = paFloat32;
    parameters.suggestedLatency = input != 0 ? info->defaultLowInputLatency : info->defaultLowOutputLatency;
    parameters.hostApiSpecificStreamInfo = nullptr;
    const PaError code = Pa_IsFormatSupported(input != 0 ? &parameters : nullptr,
                                              input != 0 ? nullptr : &parameters, sampleRate);
    return code == paFormatIsSupported ? 0 : code;
}
