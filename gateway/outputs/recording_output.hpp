// A recording from the library, handed to the interpreter.
#ifndef SONO_RECORDING_OUTPUT_HPP
#define SONO_RECORDING_OUTPUT_HPP

#include "host_api.hpp"

#include <string>

namespace sono {

// Creates at `position` the frames x channels matrix of `block` (planar
// doubles from the library), or the empty matrix when there is no block.
// The block is released before the host's status is looked at, with the
// calling command's source tag, so no outcome leaks it. On a failed copy,
// raises "NAME: Memory allocation error." with the host's status and gives
// false.
bool createRecording(const char *fname, int position, double *block, int frames, int channels,
                     const char *source);

// The interpreter's matrix that a recording is converted straight into
// (recordIntoBlock's destination), created at `position` when the library
// asks for it, before the stream opens.
class RecordingMatrix {
public:
    explicit RecordingMatrix(int position) : position_(position) {}

    // recordIntoBlock's destination; `context` is the RecordingMatrix.
    static double *allocate(void *context, int frames, int channels);

    // Leaves the empty matrix at the position when the library asked for no
    // matrix.
    void finish();

    // Whether the host refused the matrix; then raiseRefusal says so as a
    // refused result always has: "NAME: Memory allocation error.", with the
    // host's status.
    bool refused() const { return refused_; }
    void raiseRefusal(const char *fname);
    // The same with what was being read: "NAME: Memory allocation error:
    // DETAIL.", with the host's status.
    void raiseRefusal(const char *fname, const std::string &detail);

    // The matrix the library asked for: frames and channels.
    int askedFrames() const { return frames_; }
    int askedChannels() const { return channels_; }

private:
    int position_;
    int frames_ = 0;
    int channels_ = 0;
    bool made_ = false;
    bool refused_ = false;
    SciErr status_{};
};

} // namespace sono

#endif
