// The background stream's callback: one call moves the same frames out of
// the planar play buffer and into the planar capture buffer, so that played
// and recorded frames keep one clock. It counts PortAudio's xrun flags.
#ifndef SONO_DUPLEX_CALLBACK_HPP
#define SONO_DUPLEX_CALLBACK_HPP

#include <portaudio.h>

#include <cstdint>

namespace sono {

// Written by the callback with atomic stores, read by the interpreter's
// thread while the stream runs.
struct DuplexRecord {
    const float *play = nullptr; // planar frames x outChannels, or null
    float *capture = nullptr;    // planar frames x inChannels, or null
    int outChannels = 0;         // the stream's own widths
    int inChannels = 0;
    int frames = 0;
    int live = 1;       // 0 once the stream is given up: buffers untouched
    int frameIndex = 0; // frames the callback has been called for
    int underflows = 0; // callbacks flagged paOutputUnderflow (with output)
    int overflows = 0;  // callbacks flagged paInputOverflow (with input)
    int firstXrun = -1; // frameIndex of the first flagged callback
};

int duplexCallback(const void *input, void *output, unsigned long frameCount,
                   const PaStreamCallbackTimeInfo *timeInfo, PaStreamCallbackFlags statusFlags,
                   void *userData);

// What the session asks of the record (stream_plan.hpp). Frames moved so
// far: frameIndex, at most `frames`.
int framesMoved(const DuplexRecord &record);
inline std::int64_t framesToMove(const DuplexRecord &record) { return record.frames; }
// Once given up, the callback leaves both buffers alone.
void neutralise(DuplexRecord &record);

} // namespace sono

#endif
