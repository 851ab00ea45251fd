#include "lost_device.hpp"

namespace sono {

namespace {
// Written and read on the interpreter's thread only, which runs one command
// at a time.
bool jackLost = false;
} // namespace

bool isJackHostApi(PaHostApiIndex hostApi)
{
    const PaHostApiInfo *info = Pa_GetHostApiInfo(hostApi);
    return info != nullptr && info->type == paJACK;
}

void rememberLostJackServer()
{
    if (!jackLost && Pa_Initialize() == paNoError) {
        jackLost = true;
    }
}

bool jackServerWasLost()
{
    return jackLost;
}

} // namespace sono
