// Prints what PortAudio itself reports for every device, so that a test in
// Scilab can compare pa_deviceinfo's columns with PortAudio read directly in
// the same environment. Output, one line per item:
//   count N
//   defaults INPUT OUTPUT
//   device I|maxIn|maxOut|lowIn|lowOut|highIn|highOut|rate|name
//   devicehostapi I|hostApiName          (for each device with a record)
//   hostapicount N
//   hostapi I|type|deviceCount|defaultInput|defaultOutput|name
// Doubles are printed with %.17g, which names every double exactly; the name
// comes last, unchanged. A device without a record prints "device I|none".
#include <portaudio.h>

#include <cstdio>

int main()
{
    if (Pa_Initialize() != paNoError) {
        std::fprintf(stderr, "sono_list_devices: PortAudio did not start\n");
        return 1;
    }
    const PaDeviceIndex count = Pa_GetDeviceCount();
    std::printf("count %d\n", count);
    std::printf("defaults %d %d\n", Pa_GetDefaultInputDevice(), Pa_GetDefaultOutputDevice());
    for (PaDeviceIndex i = 0; i < count; ++i) {
        const PaDeviceInfo *info = Pa_GetDeviceInfo(i);
        if (info == nullptr) {
            std::printf("device %d|none\n", i);
            continue;
        }
        std::printf("device %d|%d|%d|%.17g|%.17g|%.17g|%.17g|%.17g|%s\n", i, info->maxInputChannels,
                    info->maxOutputChannels, info->defaultLowInputLatency, info->defaultLowOutputLatency,
                    info->defaultHighInputLatency, info->defaultHighOutputLatency, info->defaultSampleRate,
                    info->name);
    }
    for (PaDeviceIndex i = 0; i < count; ++i) {
        const PaDeviceInfo *info = Pa_GetDeviceInfo(i);
        const PaHostApiInfo *api = info != nullptr ? Pa_GetHostApiInfo(info->hostApi) : nullptr;
        if (api != nullptr) {
            std::printf("devicehostapi %d|%s\n", i, api->name);
        }
    }
    const PaHostApiIndex apis = Pa_GetHostApiCount();
    std::printf("hostapicount %d\n", apis);
    for (PaHostApiIndex i = 0; i < apis; ++i) {
        const PaHostApiInfo *api = Pa_GetHostApiInfo(i);
        if (api == nullptr) {
            std::printf("hostapi %d|none\n", i);
            continue;
        }
        std::printf("hostapi %d|%d|%d|%d|%d|%s\n", i, static_cast<int>(api->type), api->deviceCount,
                    api->defaultInputDevice, api->defaultOutputDevice, api->name);
    }
    Pa_Terminate();
    return count < 0 ? 1 : 0;
}
