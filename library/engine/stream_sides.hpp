// The two sides of a stream on the duplex core, each behind one small
// interface that the one callback body (duplex_callback.cpp) calls: the
// output side's source fills the device's interleaved buffer (a matrix, a
// looping matrix, or the queue of pa_write and of a played file), and a
// mixer may add to it; the input side's sink takes the device's buffer (a
// matrix, or the queue of pa_read and of a recorded file). Everything here
// runs on PortAudio's audio thread: no allocation, no lock, no system call.
#ifndef SONO_STREAM_SIDES_HPP
#define SONO_STREAM_SIDES_HPP

#include <portaudio.h>

#include <cstddef>
#include <cstdint>

namespace sono {

struct DuplexRecord;

// What adds to a stream's output once its source has filled the buffer
// (scheduled sounds on top of a block stream's queue). Called on the audio
// thread with the stream's interleaved buffer of `frames` frames of
// `streamChannels` channels, whose first frame is stream frame
// `firstStreamFrame`, and PortAudio's times and flags for that buffer.
class OutputMixer {
public:
    virtual void mixInto(float *interleaved, std::size_t frames, std::size_t streamChannels,
                         std::int64_t firstStreamFrame, const PaStreamCallbackTimeInfo *time,
                         PaStreamCallbackFlags flags) noexcept = 0;

protected:
    ~OutputMixer() = default;
};

enum class OutputSource { None, Matrix, LoopingMatrix, Queue };
enum class InputSink { None, Matrix, Queue };

OutputSource outputSourceOf(const DuplexRecord &record);
InputSink inputSinkOf(const DuplexRecord &record);

// Fills `buffer` frames of the stream's output `out`, the first at stream
// frame `index`, from the source: a matrix gives its frames before `limit`
// (0: no limit), the queue what it holds; silence after them.
void fillFromSource(OutputSource source, DuplexRecord &record, std::int64_t index, std::size_t buffer,
                    std::size_t limited, float *out);

// Whether the source has nothing more to give: the queue once it is empty
// and the stream is draining. A matrix ends at its limit instead.
bool sourceSpent(OutputSource source, const DuplexRecord &record);

// Hands `count` frames of the device's input `in` (null: PortAudio gave
// none), the first at stream frame `index`, to the sink.
void giveToSink(InputSink sink, DuplexRecord &record, std::int64_t index, std::size_t count, const float *in);

} // namespace sono

#endif
