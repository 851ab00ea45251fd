// What the commands of the background stream share: reading a play-and-record
// call, starting the stream, and handing over what an ended stream gives.
#ifndef SONO_BACKGROUND_STREAM_HPP
#define SONO_BACKGROUND_STREAM_HPP

#include "sonocore.h"
#include "stream_arguments.hpp"
#include "stream_options.hpp"

namespace sono {

// Reads (y [, rate [, inchannels [, outdevice [, indevice]]]]), the first
// `given` of them, in that order:
// y, rate and outdevice as pa_playwav reads its arguments (default: the
// default output device and its rate), inchannels and indevice as
// pa_recordwav reads its own (default: 2 channels, the default input device).
// Fills `setup` with y's samples, converted; false after raising a message.
// With "inchannels" among `options`, an omitted channel count is the number
// of channels it names (reconcileInputCount); the channel maps are checked
// against the devices (checkChannelMaps). `y` receives the played matrix.
bool readPlayRecordSetup(const char *fname, const char *source, int given, const StreamOptions &options,
                         SampleMatrix *y, sonoStreamSetup *setup);

// y's samples, frames and channels for `setup`; false after raising
// PortAudio's "Bad buffer pointer", as the blocking playback does, for an
// empty matrix, one too large to count or one there is no memory for.
bool convertPlayedMatrix(const char *fname, const char *source, const SampleMatrix &y,
                         sonoStreamSetup *setup);

// A channel count of 0 means "no input" to the library; asked for by the
// user it is a count PortAudio refuses, and the error is raised as the
// blocking recording raises it ("Invalid number of channels"). False then.
bool checkInputChannels(const char *fname, const char *source, int channels);

// pa_playrec's and pa_playrecwav's start: their count checks (`outputs`),
// arguments and options read, then the stream started. False after raising.
// With `handle` not null (an assigned pa_playrec), a handled stream's handle
// is written there.
bool startPlayRecord(const char *fname, const char *source, long long *handle);

// Starts the stream that `setup` and `options` describe; the library takes
// over its samples whatever the outcome. A played `y` with more columns than
// rows is warned about first (warnAboutOrientation). Raises "NAME: a stream
// is already running; pa_wait() or pa_stop() first." while another runs, or
// the library's error with its hint (raiseStreamError; `framesArgument`:
// the frames came from input 1, as pa_record's do), and gives false.
// `handle`: null for the implicit stream, else where a handled stream's handle goes.
bool startStream(const char *fname, const char *source, const sonoStreamSetup &setup, StreamOptions &options,
                 const SampleMatrix *y, bool framesArgument, long long *handle);

// Waits for the stream to end, then returns its recording (frames x
// channels; [] for a play and without a stream) as output 1 and, when two
// outputs are asked for, its report as output 2. A stream that had xruns
// warns first. An interrupted wait raises "NAME: interrupted.", a failed
// stream the library's error; neither assigns an output.
// `handle`: the stream's (0: the implicit one).
void returnEndedStream(const char *fname, const char *source, long long handle = SONO_IMPLICIT_STREAM);

// Where a start command's handle goes: &slot when the call assigns its
// result (a handled stream), else null (the implicit stream).
long long *handleSlot(long long *slot);

} // namespace sono

#endif
