#include "virtual_device.hpp"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace sono {

namespace {

bool onAlsa(const PaDeviceInfo &device)
{
    const PaHostApiInfo *api = Pa_GetHostApiInfo(device.hostApi);
    return api != nullptr && api->type == paALSA;
}

// Whether the configuration alsa-lib reads instead of the system's defines
// the virtual device (then ALSA's default plays through it).
bool configurationDefinesIt()
{
    const char *path = std::getenv("ALSA_CONFIG_PATH");
    if (path == nullptr || *path == '\0') {
        return false;
    }
    std::ifstream file(path);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return text.find(std::string("pcm.") + kVirtualDeviceName) != std::string::npos;
}

} // namespace

bool isVirtualDevice(const PaDeviceInfo &device)
{
    if (device.name == nullptr || !onAlsa(device)) {
        return false;
    }
    if (std::strcmp(device.name, kVirtualDeviceName) == 0) {
        return true;
    }
    return std::strcmp(device.name, "default") == 0 && configurationDefinesIt();
}

} // namespace sono
