// The stream options: name/value pairs after a stream command's positional
// arguments ("outchannels", [3 5], "latency", "high", ...). The positional
// part ends at the first text argument (after the command's first
// `required` arguments) that is an option name; names are compared ignoring
// case. The options are told once, on the help page sono_streamoptions.
#ifndef SONO_STREAM_OPTIONS_HPP
#define SONO_STREAM_OPTIONS_HPP

#include "argument_counts.hpp"
#include "sonocore.h"

#include <vector>

namespace sono {

// The options a command takes.
enum OptionSet : unsigned {
    kOutChannels = 1u << 0,
    kInChannels = 1u << 1,
    kLatency = 1u << 2,
    kBlockSize = 1u << 3,
    kLoop = 1u << 4,
    kBuffer = 1u << 5,
    kBits = 1u << 6,
    kFrames = 1u << 7,
    kSeconds = 1u << 8,
    kTail = 1u << 9,
    kStart = 1u << 10,
};

struct StreamOptions {
    bool given = false;           // any option at all
    std::vector<int> outChannels; // device channels from 1; empty: not given
    std::vector<int> inChannels;
    int latency = SONO_LATENCY_LOW;
    double latencySeconds = 0.0;
    int blockSize = SONO_BLOCK_SIZE_DEFAULT;
    double blockSizeGiven = 0.0; // as given, also beyond blockSize's range
    bool loop = false;
    double bufferSeconds = 2.0;   // a block stream's queues
    int bits = SONO_BITS_DEFAULT; // a sound file's samples
    double frames = 0.0;          // a recording's length: frames, or
    double seconds = 0.0;         // seconds (0: until stopped)
    double tailSeconds = 0.0;     // recorded after a played file
    bool start = true;            // false: a block stream opens and waits for pa_start

    // The library's record, pointing into this one; null without options.
    const sonoStreamOptions *forLibrary();

private:
    sonoStreamOptions library_{};
};

// How a command's call is read: its positional arguments and its options.
struct StreamCall {
    int positional = 0; // how many positional arguments
    StreamOptions options;
};

// The count checks and the options of a stream command whose positional
// arguments are `inputs`. With `strict` (the newer commands), a call has
// options from its first option name on, and a bad one is an error that
// names the command, the option and what it expects, and lists the option
// names. Without (pa_playwav, pa_recordwav, whose every call keeps its
// answer), a call has options only when complete pairs of a known name and
// a value follow the positional arguments; any other call is read as it
// always was. False after raising a message; nothing has started then.
bool readStreamCall(const char *fname, CountRange inputs, CountRange outputs, unsigned allowed, bool strict,
                    StreamCall *call);

// The recorded channels of a call that names "inchannels": a count omitted
// (not among the `given` positional arguments, at `position`) becomes the
// number of channels named; a count given that differs is an error:
// "NAME: 3 channels asked for, but "inchannels" names 2." False then.
bool reconcileInputCount(const char *fname, int given, int position, const StreamOptions &options,
                         int *channels);

// The same for the played channels and "outchannels".
bool reconcileOutputCount(const char *fname, int given, int position, const StreamOptions &options,
                          int *channels);

// A block stream's queue ("buffer") must hold a frame at least: "NAME:
// option "buffer": 1e-06 seconds hold no frame at 44100 Hz." A rate below 1
// is left to PortAudio, which refuses it. False after raising.
bool checkQueueHoldsAFrame(const char *fname, const StreamOptions &options, int rate);

// A block ("blocksize") of more than 10 s at `rate` is beyond what a device
// opens: "NAME: option "blocksize": 1000000000 frames are more than a device
// opens; at most 10 s, 441000 frames at 44100 Hz." A rate below 1 is left to
// PortAudio. (A latency beyond 10 s, a recording's length beyond its count,
// are refused as the options are read.) False after raising.
bool checkBlockSize(const char *fname, const StreamOptions &options, int rate);

// Refuses what the channel maps ask that the stream cannot do, before
// PortAudio is asked to open it: a map whose length is not its side's
// columns ("NAME: "outchannels" names 2 channels for 3 columns."), and a
// channel above what the side's device has (a message that gives the
// device's channel count). A side with no columns is not checked. False
// after raising.
bool checkChannelMaps(const char *fname, const StreamOptions &options, int outColumns, int outDevice,
                      int inColumns, int inDevice);

} // namespace sono

#endif
