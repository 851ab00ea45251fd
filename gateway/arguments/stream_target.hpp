// The stream a command addresses: without a handle, the session's implicit
// stream (handle 0); with one, the stream it names, once it is told to be a
// handle of this session's and of a stream not yet collected.
#ifndef SONO_STREAM_TARGET_HPP
#define SONO_STREAM_TARGET_HPP

namespace sono {

// Reads input `position` as a stream handle into *handle. Refused by name,
// false after raising: a value that is no handle ("NAME: Wrong type for
// input argument #1: a stream handle expected, as s = pa_open(...) gives
// one."), another session's handle, a handle of a collected stream (or of
// none).
bool readStreamTarget(const char *fname, int position, long long *handle);

// Whether input `position` is a handle (of any session, damaged or not).
bool isStreamHandle(int position);

// For a command whose first input may be a handle, as pa_schedule([s,] ...):
// the stream it addresses in *handle (the implicit one without a handle) and
// the position of the input after it in *next. False after raising, as
// readStreamTarget.
bool readLeadingStreamTarget(const char *fname, long long *handle, int *next);

// The tail of a start: with a handle (not 0), the handle as output 1; the
// implicit stream returns nothing. False when the host refused the handle.
bool returnStarted(const char *fname, long long handle);

} // namespace sono

#endif
