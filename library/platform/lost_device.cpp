#include "lost_device.hpp"

namespace sono {

namespace {
// Written and read on the interpreter's thread only, which runs one command
// at a time.
bool jackLost = false;
bool portAudioKept = false;
} // namespace

bool isJackHostApi(PaHostApiIndex hostApi)
{
    const PaHostApiInfo *info = Pa_GetHostApiInfo(hostApi);
    return info != nullptr && info->type == paJACK;
}

void rememberLostStream(PaHostApiIndex hostApi)
{
    if (isJackHostApi(hostApi)) {
        jackLost = true;
    }
    if (!portAudioKept && Pa_Initialize() == paNoError) {
        portAudioKept = true;
    }
}

void terminateBracket(JackServer atStart)
{
    if (atStart == JackServer::Answers && probeJackServer() == JackServer::Gone) {
        jackLost = true;
        if (!portAudioKept) {
            portAudioKept = true;
            return;
        }
    }
    (void)Pa_Terminate();
}

bool jackServerWasLost() { return jackLost; }

bool portAudioIsKept() { return portAudioKept; }

} // namespace sono
