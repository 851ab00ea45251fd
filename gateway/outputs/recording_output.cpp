/*
 * Hands recordings to Scilab in two ways: createRecording copies a finished block into a new
 * matrix, while RecordingMatrix allocates the matrix first and gives out its memory to be filled.
 * For the second, allocate keeps the outcome that raiseRefusal and finish use later.
 */
#include "recording_output.hpp"

#include "host_api.hpp"

namespace sono {

bool createRecording(const char *fname, int position, double *block, int frames, int channels,
                     const char *source)
{
    if (block == nullptr) {
        (void)createEmptyMatrix(pvApiCtx, position);
        return true;
    }
    SciErr status = createMatrixOfDouble(pvApiCtx, position, frames, channels, block);
    // Freed before the status is checked, so that a refused creation does not leak the block.
    MyHeapFree(block, source, __LINE__);
    if (status.iErr != 0) {
        Scierror(999, _("%s: Memory allocation error.\n"), fname);
        printError(&status, 0);
        return false;
    }
    return true;
}

double *RecordingMatrix::allocate(void *context, int frames, int channels)
{
    // The context must be the RecordingMatrix itself, since the cast is unchecked.
    auto *const matrix = static_cast<RecordingMatrix *>(context);
    matrix->frames_ = frames;
    matrix->channels_ = channels;
    double *values = nullptr;
    matrix->status_ = allocMatrixOfDouble(pvApiCtx, matrix->position_, frames, channels, &values);
    matrix->made_ = matrix->status_.iErr == 0 && values != nullptr;
    matrix->refused_ = !matrix->made_;
    return matrix->made_ ? values : nullptr;
}

void RecordingMatrix::raiseRefusal(const char *fname)
{
    Scierror(999, _("%s: Memory allocation error.\n"), fname);
    printError(&status_, 0);
}

void RecordingMatrix::raiseRefusal(const char *fname, const std::string &detail)
{
    Scierror(999, _("%s: Memory allocation error: %s.\n"), fname, detail.c_str());
    printError(&status_, 0);
}

void RecordingMatrix::finish()
{
    // Covers both a refused allocation and one never asked for, so that the position still gets a
    // value.
    if (!made_) {
        (void)createEmptyMatrix(pvApiCtx, position_);
    }
}

} // namespace sono
