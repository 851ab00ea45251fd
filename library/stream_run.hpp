// One callback stream run to its end, shared by the playback and recording
// engines: open, start, wait while PortAudio reports the stream active, stop,
// close. Runs inside a bracket that the engine has opened.
#ifndef SONO_STREAM_RUN_HPP
#define SONO_STREAM_RUN_HPP

#include <portaudio.h>

namespace sono {

struct StreamRequest {
    const PaStreamParameters *input;  // null for an output-only stream
    const PaStreamParameters *output; // null for an input-only stream
    double sampleRate;
    unsigned long framesPerBuffer;
    PaStreamFlags flags;
    PaStreamCallback *callback;
    void *userData;
    long pollMilliseconds; // sleep between two activity checks
    // Whether the callback has handled the stream's last frame; asked once
    // the stream is no longer active.
    bool (*reachedEnd)(const void *userData);
    PaHostApiIndex hostApi; // of the stream's device
};

struct StreamOutcome {
    PaError code;
    // The stream was lost on JACK and left to PortAudio: its callback's user
    // data must stay valid for the rest of the process.
    bool abandoned;
};

// The record of the device a stream is to open on, read inside the bracket,
// or null with the code the engine answers instead: paInvalidDevice where
// PortAudio has no record (there is no latency to suggest, and PortAudio
// would refuse the index anyway), paDeviceUnavailable for a JACK device once
// a JACK server has been lost in this process.
const PaDeviceInfo *deviceForStream(PaDeviceIndex device, PaError *refusal);

// Returns 0 once the callback has reached the end and the stream has been
// stopped and closed; otherwise the code of the first PortAudio call that
// failed. A stream whose start or stop failed is left open for Pa_Terminate
// to dispose of. A stream that stops being active before the callback has
// reached its end is a failure: PortAudio's code if it reported one, else
// paDeviceUnavailable.
StreamOutcome runStreamToEnd(const StreamRequest &request);

} // namespace sono

#endif
