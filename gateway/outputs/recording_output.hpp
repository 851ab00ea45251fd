// A recording from the library, handed to the interpreter.
#ifndef SONO_RECORDING_OUTPUT_HPP
#define SONO_RECORDING_OUTPUT_HPP

namespace sono {

// Creates at `position` the frames x channels matrix of `block` (planar
// doubles from the library), or the empty matrix when there is no block.
// The block is released before the host's status is looked at, with the
// calling command's source tag, so no outcome leaks it. On a failed copy,
// raises "NAME: Memory allocation error." with the host's status and gives
// false.
bool createRecording(const char *fname, int position, double *block, int frames, int channels,
                     const char *source);

} // namespace sono

#endif
