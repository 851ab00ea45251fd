// What to do about an engine's refusal: the hints that go with PortAudio's
// bare "Invalid sample rate", "Invalid device", "Bad buffer pointer" and
// "Insufficient memory", built from what the call asked for.
#ifndef SONO_ENGINE_HINTS_HPP
#define SONO_ENGINE_HINTS_HPP

#include "sonocore.h"

#include <string>

namespace sono {

// What a stream command asked for. A side with no channels is not part of
// the stream.
struct StreamRequest {
    int outDevice = paNoDevice;
    int outChannels = 0;
    int inDevice = paNoDevice;
    int inChannels = 0;
    int rate = 0;
    const sonoStreamOptions *options = nullptr;
    // A recording of a number of frames given as its first argument
    // (pa_recordwav, pa_record): that number as given, and as read.
    bool framesGiven = false;
    double framesAsGiven = 0.0;
    long long frames = 0;
};

// The hint for `code` (a library or PortAudio code) on `request`, or "" when
// there is none:
// - a refused rate: the refusing device's default rate and the standard rates
//   (8000 to 192000 Hz) it takes (getAcceptedStandardRates);
// - "Invalid device" where PortAudio sees no device at all: that, and that
//   sono_virtualdevice("on") gives one;
// - a recording of fewer than 1 frame: frames are a count, not seconds
//   (0.5 s at 48000 Hz is 24000 frames);
// - a recording without the memory: the frames and channels asked for and
//   what they take as doubles, with the order of the arguments.
std::string hintFor(const char *fname, int code, const StreamRequest &request);

// "18.4 GB", "230 MB", "12 kB", "512 bytes".
std::string memorySize(double bytes);

// The engine's error for `code` with the hint for `request`
// (raiseEngineErrorWithHint).
void raiseStreamError(const char *fname, int code, const char *source, const StreamRequest &request);

} // namespace sono

#endif
