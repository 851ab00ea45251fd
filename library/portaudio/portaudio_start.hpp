// What every PortAudio bracket does to get PortAudio started: the checks
// before its Pa_Initialize, and the start that a command's hold lets its
// brackets share (holdPortAudioStart in sonocore.h).
#ifndef SONO_PORTAUDIO_START_HPP
#define SONO_PORTAUDIO_START_HPP

#include "jack_server_probe.hpp"

#include <portaudio.h>

#include <memory>

namespace sono {

// Quiets (or, with SONO_VERBOSE=1, lets through) the diagnostics of the
// libraries PortAudio probes with, then answers whether Pa_Initialize may be
// called: false when the ALSA configuration would make PortAudio abort the
// process (getAlsaConfigProblem says why).
bool readyForPortAudio();

// One Pa_Initialize that succeeded, ended by terminateBracket (lost_device.hpp)
// when its last holder lets it go: the brackets that share it, and a
// background stream that keeps it while it runs.
class PortAudioStart {
public:
    explicit PortAudioStart(JackServer atStart);
    ~PortAudioStart();
    PortAudioStart(const PortAudioStart &) = delete;
    PortAudioStart &operator=(const PortAudioStart &) = delete;

    // The JACK server as it was before the Pa_Initialize.
    JackServer jackServerAtStart() const { return jack_; }

private:
    JackServer jack_;
};

// Which of PortAudio's initializations is the current one: it changes when a
// Pa_Initialize starts PortAudio afresh (no other start of the library's
// lives, and PortAudio is not kept for good), not when one nests inside a
// live start. What PortAudio numbers per initialization (JACK's ports)
// starts over with it.
unsigned long portAudioGeneration();

// What a bracket got when it asked for PortAudio.
struct StartAttempt {
    bool ready = false;                // readyForPortAudio() said yes (or a held start was taken)
    bool initializeFailed = false;     // Pa_Initialize was called and refused
    PaError status = paNotInitialized; // paNoError with a start, else why not
    std::shared_ptr<const PortAudioStart> start;
};

// The start a hold keeps, when there is one; else a new Pa_Initialize,
// which a hold then keeps if it succeeded. A start that failed is kept by
// no one, so the next bracket tries again.
StartAttempt startPortAudio();

} // namespace sono

#endif
