#ifndef SONO_ENGINE_ERROR_HPP
#define SONO_ENGINE_ERROR_HPP

namespace sono {

// The one way an engine's failure reaches the interpreter: the library's
// text for `code` (getErrorText), as "NAME: error: "TEXT"." for PortAudio's
// codes and "NAME: TEXT." for the library's own ("NAME: interrupted.", after
// which Scilab's break flag is cleared; "NAME: a stream is already running;
// pa_wait() or pa_stop() first."), or "NAME: unknown error." when there is
// no text. The text is released right after the message has been raised,
// with the calling command's source tag.
void raiseEngineError(const char *fname, int code, const char *source);

// A played matrix of one row and several columns is almost always a
// transposed sound (Scilab's wavread and sound use one row per channel):
// when the engine refused it as "Invalid number of channels", a warning says
// so before the error, with the remedy.
void warnAboutTransposedMatrix(const char *fname, int rows, int columns, int code);

} // namespace sono

#endif
