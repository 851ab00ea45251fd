// The arguments that the playing and recording commands share: the matrix to
// play, and scalars that fall back to a default when they are absent.
#ifndef SONO_STREAM_ARGUMENTS_HPP
#define SONO_STREAM_ARGUMENTS_HPP

#include "device_argument.hpp"
#include "engine_hints.hpp"
#include "host_api.hpp"
#include "scalar_argument.hpp"

namespace sono {

// A matrix of doubles as the host stores it: rows are frames, columns channels.
struct SampleMatrix {
    int rows = 0;
    int columns = 0;
    double *values = nullptr;
};

// Reads input `position` as a real 2-D matrix of doubles, read in place.
// Raises "Can not read input argument" (with the host's status), "A matrix
// expected.", "A real matrix expected." or "A 2-D matrix expected." and gives
// false.
bool readSampleMatrix(const char *fname, int position, SampleMatrix *matrix);

// rows x columns, formed in 64 bits. A product beyond the engines' 32-bit
// count cannot be played whole and gives 0, which the conversion answers with
// no buffer and the engines with a bad buffer.
int sampleCountOf(int rows, int columns);

// The played matrix as the engines take it: a new float buffer of its
// samples, planar. Null after raising the engines' own error: "Bad buffer
// pointer" for a matrix with nothing to play (or too large to count),
// "Insufficient memory" for a copy that could not be allocated.
float *playedSamples(const char *fname, const char *source, const SampleMatrix &matrix);

// The wrong-type messages of the two families of commands: the playing
// commands say "A matrix expected." for every argument, the recording
// commands "A scalar expected." for theirs.
const char *playArgumentMessage();
const char *recordArgumentMessage();

// Reads input `position` when it is one of the `given` positional arguments;
// otherwise takes the default, which is asked for only then, so that a
// missing argument's default (a question to PortAudio, which may start it)
// is never computed for a call that fails earlier.
template <typename Default>
bool readOrDefault(const char *fname, int given, int position, const char *wrongTypeMessage, Default fallback,
                   int *value)
{
    if (given >= position) {
        return readScalarArgument(fname, position, wrongTypeMessage, value);
    }
    *value = fallback();
    return true;
}

// The same for a device, a number or a name of a device with channels in
// `direction` (readDeviceArgument).
template <typename Default>
bool readDeviceOrDefault(const char *fname, int given, int position, Direction direction,
                         const char *wrongTypeMessage, Default fallback, int *device)
{
    if (given >= position) {
        return readDeviceArgument(fname, position, direction, wrongTypeMessage, device);
    }
    *device = fallback();
    return true;
}

// The channels a recording has when its call names none.
constexpr int kDefaultRecordChannels = 2;

// What the recording commands read after the frame count: rate, channels and
// device at `position`, `position` + 1 and `position` + 2, with the default
// input device's rate, 2 channels and the default input device.
struct RecordSettings {
    int rate = 0;
    int channels = 0;
    int device = 0;
};
bool readRecordSettings(const char *fname, int given, int position, RecordSettings *settings);

// pa_playwav's rate and device at `position` and `position` + 1, with the
// default output device's rate and the default output device.
struct PlaySettings {
    int rate = 0;
    int device = 0;
};
bool readPlaySettings(const char *fname, int given, int position, PlaySettings *settings);

// The calls' positional arguments (`given` of them; the stream options
// follow), in their order. pa_recordwav's and pa_record's:
// (frames [, rate [, channels [, device]]]).
struct RecordCall {
    int frames = 0;
    RecordSettings settings;
};
bool readRecordCall(const char *fname, int given, RecordCall *call);

// pa_playwav's and pa_play's: (y [, rate [, device]]). Each default asks
// PortAudio, so it is asked for only when its argument is absent, at that
// argument's place in the order.
struct PlayCall {
    SampleMatrix y;
    PlaySettings settings;
};
bool readPlayCall(const char *fname, int given, PlayCall *call);

// What a recording call asked for, for the hints of its refusal: its
// frames (as given and as read), channels, device and rate.
StreamRequest recordingRequest(const RecordCall &call, const sonoStreamOptions *options);

} // namespace sono

#endif
