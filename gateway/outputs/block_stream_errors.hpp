// How pa_write and pa_read tell that they cannot write or read.
#ifndef SONO_BLOCK_STREAM_ERRORS_HPP
#define SONO_BLOCK_STREAM_ERRORS_HPP

namespace sono {

enum class BlockSide { output, input };

// The library's refusal of a block stream's `side` as a message: "NAME: the
// stream has no output side." (or input) for a stream without it, and
// every other code as raiseEngineError raises it ("NAME: no stream is open;
// pa_open() opens one.", "NAME: interrupted.", a failed stream's error).
void raiseBlockStreamError(const char *fname, int code, BlockSide side, const char *source);

// pa_write's matrix whose columns are not the stream's output channels; when
// its rows are, the message says to write its transpose. (A block whose
// columns are the stream's channels is taken as it is, however short: the
// stream's width tells its orientation.)
void raiseColumnMismatch(const char *fname, int rows, int columns, int channels);

} // namespace sono

#endif
