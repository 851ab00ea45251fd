// How pa_schedule, pa_cancel and pa_start tell a refusal: the library's text
// for the code (raiseEngineError), with what only the call knows added: the
// command that made a stream that takes no sounds ("NAME: the stream is one
// of pa_play; sounds are scheduled on a stream of pa_open with an output
// side only."), and the frame a start too late would have needed.
#ifndef SONO_SOUND_ERRORS_HPP
#define SONO_SOUND_ERRORS_HPP

namespace sono {

// `needed` is the earliest start that was possible (for SONO_SOUND_TOO_LATE).
void raiseSoundError(const char *fname, int code, long long handle, long long needed, const char *source);

} // namespace sono

#endif
