// The block stream's side of the duplex callback: one buffer's frames moved
// between the device's interleaved buffer and the stream's queues, and the
// gaps and drops counted where they happen. Runs on PortAudio's audio thread:
// the queues are lock-free, and nothing here allocates, locks or enters the
// kernel.
#ifndef SONO_QUEUE_TRANSFER_HPP
#define SONO_QUEUE_TRANSFER_HPP

#include "duplex_callback.hpp"

#include <cstddef>
#include <cstdint>

namespace sono {

// Fills the buffer `out` (`buffer` frames of the stream's output channels,
// the first at stream frame `index`) from the output queue, silence after
// what the queue holds. Returns the frames taken from the queue.
std::size_t playFromQueue(DuplexRecord &record, std::int64_t index, std::size_t buffer, float *out);

// Appends the buffer `in` (null: PortAudio gave none, recorded as silence)
// to the input queue; what does not fit is dropped and counted.
void recordIntoQueue(DuplexRecord &record, std::int64_t index, std::size_t buffer, const float *in);

} // namespace sono

#endif
