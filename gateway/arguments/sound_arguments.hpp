// The arguments of pa_schedule after its sound: where the sound starts (a
// frame, "now" or "after") and its options ("outchannels", "gain").
#ifndef SONO_SOUND_ARGUMENTS_HPP
#define SONO_SOUND_ARGUMENTS_HPP

#include "sonocore.h"

#include <vector>

namespace sono {

struct SoundStart {
    int at = SONO_AT_NOW; // SONO_AT_FRAME, SONO_AT_NOW, SONO_AT_AFTER
    long long frame = 0;
};

// Input `position` as a start: a whole number of frames from 0 (at most
// 2^53, exact in a double), "now" or "after" (any case). Raises "Wrong value
// for input argument #N: a frame number (a whole number >= 0), "now" or
// "after" expected." and gives false otherwise.
bool readSoundStart(const char *fname, int position, SoundStart *start);

struct SoundOptions {
    std::vector<int> outChannels; // stream channels from 1; empty: column k on channel k
    double gain = 1.0;
};

// The name/value pairs from input `first` to `total`: "outchannels", a
// vector of whole numbers (the stream channel of each column; the mixer
// checks them against the sound and the stream), and "gain", a real number.
// An unknown name, a name given twice, a missing value or a value of the
// wrong kind raises a message that names the option; false then.
bool readSoundOptions(const char *fname, int first, int total, SoundOptions *options);

} // namespace sono

#endif
