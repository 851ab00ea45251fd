// What a stream reports when it has ended: the report struct, and the warning
// that no stream with an underflow or an overflow ends without.
#ifndef SONO_STREAM_REPORT_HPP
#define SONO_STREAM_REPORT_HPP

#include "sonocore.h"

namespace sono {

// Creates the report at `position`: a struct with the fields frames,
// underflows, overflows, first_xrun, input_latency, output_latency, rate,
// hostapi, outchannels, inchannels, blocksize, requested_output_latency,
// requested_input_latency, started, onset, input_onset; for a looping
// play passes; for a block stream written, first_written, queued, starved,
// first_starved, dropped, first_dropped and unread. Raises "NAME: Memory allocation error." and gives false
// when the host cannot make it.
bool createReport(const char *fname, int position, const sonoStreamReport &report);

// Prints one warning naming the counts when the stream had any underflow or
// overflow, as Scilab's warning() does (and not while warnings are off).
void warnAboutXruns(const char *fname, const sonoStreamReport &report);

// The same for a block stream whose output queue ran dry between written
// frames or whose input queue dropped frames: one warning for both.
void warnAboutGaps(const char *fname, const sonoStreamReport &report);

} // namespace sono

#endif
