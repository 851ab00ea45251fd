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

// A sample matrix with more columns than rows is almost always a transposed
// sound (Scilab's wavread and sound use one row per channel, and a sound has
// more frames than channels): a warning says so, with the remedy, whether or
// not the device or file takes that many channels. The matrix is played or
// written all the same.
enum class MatrixUse { played, written };
void warnAboutOrientation(const char *fname, int rows, int columns, MatrixUse use);

} // namespace sono

#endif
