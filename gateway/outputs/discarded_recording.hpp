// The warning of a start that released an ended stream's recording before
// pa_wait() collected it, so that no recording is lost without a word.
#ifndef SONO_DISCARDED_RECORDING_HPP
#define SONO_DISCARDED_RECORDING_HPP

namespace sono {

// After a start (whatever its outcome): one warning naming the command and
// the frames discarded, when the start released a recording nobody had
// collected, as Scilab's warning() does (and not while warnings are off).
void warnAboutDiscardedRecording(const char *fname);

} // namespace sono

#endif
