// What a stream reports when it has ended: the report struct, and the warning
// that no stream with an underflow or an overflow ends without.
#ifndef SONO_STREAM_REPORT_HPP
#define SONO_STREAM_REPORT_HPP

#include "sonocore.h"

#include <vector>

namespace sono {

// Creates the report at `position`: a struct with the fields frames,
// underflows, overflows, first_xrun, input_latency, output_latency, rate,
// hostapi, outchannels, inchannels, blocksize, requested_output_latency,
// requested_input_latency, started, onset, input_onset; for a looping
// play passes; for a block stream written, first_written, queued, starved,
// first_starved, dropped, first_dropped and unread. Raises "NAME: Memory allocation error." and gives false
// when the host cannot make it.
bool createReport(const char *fname, int position, const sonoStreamReport &report);

// What a pa_open stream's mixer tells: its progress and every sound.
struct MixerAccount {
    sonoMixerStatus status{};
    std::vector<sonoSoundReport> sounds;
};

// The account of the mixer of the stream of `handle`: false for a stream
// without one (or without memory for its sounds' reports).
bool readMixerAccount(long long handle, MixerAccount *account);

// createReport with the mixer's fields after the others: output_frame (the
// first frame not yet handed to PortAudio), stream_time (PortAudio's clock at
// the latest callback), output_time (when that callback's first frame
// reaches the DAC), overs (summed samples beyond +-1), and sounds, a struct
// of rows, one column a sound in id order: id, start, frames, onset (the
// stream time of its first frame at the DAC), end_frame, outcome ("pending",
// "playing", "whole", "cut", "faded", "cancelled" or "never reached") and
// xrun (1 where a buffer it was mixed into had an xrun).
bool createReport(const char *fname, int position, const sonoStreamReport &report,
                  const MixerAccount &account);

// Prints one warning naming the counts when the stream had any underflow or
// overflow, as Scilab's warning() does (and not while warnings are off).
void warnAboutXruns(const char *fname, const sonoStreamReport &report);

// The same for a block stream whose output queue ran dry between written
// frames or whose input queue dropped frames: one warning for both.
void warnAboutGaps(const char *fname, const sonoStreamReport &report);

} // namespace sono

#endif
