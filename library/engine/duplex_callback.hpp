// The duplex core's callback: one body in which one call moves the same
// frames out of the output side's source (stream_sides.hpp: the planar play
// buffer, looping or not, or the output queue; a mixer may add to them) and
// into the input side's sink (the planar capture buffer or the input queue),
// so that played and recorded frames keep one clock. Each side's columns sit on the device
// channels of its map; a looping play starts over at its end, sample-exact
// at the seam. It counts PortAudio's xrun flags and keeps the times that
// PortAudio gives for the first buffer.
#ifndef SONO_DUPLEX_CALLBACK_HPP
#define SONO_DUPLEX_CALLBACK_HPP

#include <portaudio.h>

#include <cstdint>

namespace sono {

class FrameRing;
class OutputMixer;

// What a stream fed through queues tells of them, beyond the queues' own
// counts. Written by the callback only (atomic stores); every frame number
// is a stream frame, counted from the stream's first.
struct QueueCounts {
    std::int64_t firstWritten = -1; // where the first queued output frame played
    std::int64_t starved = 0;       // silent frames between queued ones: the queue ran dry
    std::int64_t firstStarved = -1; // where the first of those gaps began
    std::int64_t dropped = 0;       // recorded frames the full input queue had no room for
    std::int64_t firstDropped = -1;
    // The callback's own: the silence since the output queue last ran dry,
    // which is starvation only once a queued frame follows it.
    std::int64_t silence = 0;
    std::int64_t silenceFrom = -1;
};

// Written by the callback with atomic stores, read by the interpreter's
// thread while the stream runs. Everything else is set before the stream
// starts and never changes.
struct DuplexRecord {
    const float *play = nullptr; // planar frames x outChannels, or null
    float *capture = nullptr;    // planar frames x inChannels, or null
    int outChannels = 0;         // the buffers' widths (columns)
    int inChannels = 0;
    const int *outMap = nullptr; // the device channel (from 0) of each column; null: column k on channel k
    const int *inMap = nullptr;
    int outStreamChannels = 0; // the stream's own widths
    int inStreamChannels = 0;
    int frames = 0;              // frames of the buffers
    int loop = 0;                // non-zero: the play starts over at its end until stopped
    int live = 1;                // 0 once the stream is given up: buffers untouched
    std::int64_t frameIndex = 0; // frames the callback has been called for
    int underflows = 0;          // callbacks flagged paOutputUnderflow (with output)
    int overflows = 0;           // callbacks flagged paInputOverflow (with input)
    std::int64_t firstXrun = -1; // frameIndex of the first flagged callback
    // PortAudio's times of the first buffer (its stream clock): when its
    // first output frame reaches the converter, when its first input frame
    // was taken; 0 where PortAudio gave none. Published with frameIndex.
    double firstOutputTime = 0.0;
    double firstInputTime = 0.0;
    // PortAudio's stream time at the first and the latest callback (the
    // latter stored atomically), and the first buffer's frames: how fast the
    // stream runs against its clock.
    double firstCallbackTime = 0.0;
    double latestCallbackTime = 0.0;
    std::int64_t firstBufferFrames = 0;
    // A block stream's queues, interleaved frames of the sides' columns
    // (null for a stream over matrices): it plays from outQueue, silence
    // while that is empty, and records into inQueue, and runs until it is
    // stopped, or until outQueue is empty once `draining` is set.
    FrameRing *outQueue = nullptr;
    FrameRing *inQueue = nullptr;
    int draining = 0; // set by the interpreter's thread (or a file's reader, at the file's end)
    int drained = 0;  // set by the callback that ended the stream, before frameIndex
    int halted = 0;   // set by a file thread that failed: the stream ends at its next buffer
    // Frames a block stream runs for before it ends by itself; 0: until
    // stopped or drained. Set before the stream starts.
    std::int64_t queueLimit = 0;
    QueueCounts queues;
    // What adds to the output once its source has filled the buffer; null:
    // nothing. Set before the stream starts.
    OutputMixer *mixer = nullptr;
};

// Whether the stream's frames went at its clock's pace: a device without a
// clock (a null sink) takes them as fast as the machine gives them, so that
// its callbacks' times advance far less than the frames they moved, and
// PortAudio's times then say nothing of a converter. A stream of one buffer
// tells nothing and counts as clocked. Read after frameIndex.
bool ranAtItsClock(const DuplexRecord &record, double sampleRate);

int duplexCallback(const void *input, void *output, unsigned long frameCount,
                   const PaStreamCallbackTimeInfo *timeInfo, PaStreamCallbackFlags statusFlags,
                   void *userData);

// What the session asks of the record (stream_plan.hpp). Frames moved so
// far: frameIndex, at most `frames` unless the play loops.
std::int64_t framesMoved(const DuplexRecord &record);
// A looping play has no last frame.
std::int64_t framesToMove(const DuplexRecord &record);
// Once given up, the callback leaves both buffers alone.
void neutralise(DuplexRecord &record);

// Whether the record's stream is a block stream (queues, no matrices).
inline bool fedByQueues(const DuplexRecord &record)
{
    return record.outQueue != nullptr || record.inQueue != nullptr;
}

// Whole passes of a looping play so far (0 for any other stream).
std::int64_t passesPlayed(const DuplexRecord &record);

} // namespace sono

#endif
