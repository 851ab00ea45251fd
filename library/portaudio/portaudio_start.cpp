#include "portaudio_start.hpp"

#include "alsa_config_check.hpp"
#include "lost_device.hpp"
#include "quiet_diagnostics.hpp"
#include "sonocore.h"

#include <atomic>
#include <mutex>
#include <new>
#include <utility>

namespace sono {

namespace {

// The hold's state. The gateway holds and releases on the interpreter's
// thread; the lock keeps a bracket that another thread opens meanwhile
// (a tool's or a test's) from seeing the slot half written.
std::mutex holdLock;
int holds = 0;
std::shared_ptr<const PortAudioStart> held;

std::shared_ptr<const PortAudioStart> heldStart()
{
    const std::lock_guard<std::mutex> lock(holdLock);
    return held;
}

// Keeps `start` for the hold, unless there is none (or one was kept meanwhile).
void keepForHold(const std::shared_ptr<const PortAudioStart> &start)
{
    const std::lock_guard<std::mutex> lock(holdLock);
    if (holds > 0 && !held) {
        held = start;
    }
}

} // namespace

bool readyForPortAudio()
{
    applyDiagnosticsChoice(diagnosticsWanted());
    return alsaConfigProblem() == SONO_ALSA_CONFIG_USABLE;
}

namespace {

// The library's live starts, and PortAudio's initializations so far.
std::atomic<int> liveStarts{0};
std::atomic<unsigned long> generation{0};

} // namespace

PortAudioStart::PortAudioStart(JackServer atStart) : jack_(atStart)
{
    if (liveStarts.fetch_add(1) == 0 && !portAudioIsKept()) {
        generation.fetch_add(1);
    }
}

PortAudioStart::~PortAudioStart()
{
    terminateBracket(jack_);
    liveStarts.fetch_sub(1);
}

unsigned long portAudioGeneration() { return generation.load(); }

StartAttempt startPortAudio()
{
    StartAttempt attempt;
    attempt.start = heldStart();
    if (attempt.start) {
        attempt.ready = true;
        attempt.status = paNoError;
        return attempt;
    }
    attempt.ready = readyForPortAudio();
    if (!attempt.ready) {
        return attempt;
    }
    const JackServer jack = probeJackServer();
    attempt.status = Pa_Initialize();
    if (attempt.status != paNoError) {
        attempt.initializeFailed = true;
        return attempt;
    }
    try {
        attempt.start = std::make_shared<const PortAudioStart>(jack);
    } catch (const std::bad_alloc &) {
        terminateBracket(jack);
        attempt.status = paInsufficientMemory;
        return attempt;
    }
    keepForHold(attempt.start);
    return attempt;
}

} // namespace sono

void holdPortAudioStart()
{
    const std::lock_guard<std::mutex> lock(sono::holdLock);
    ++sono::holds;
}

void releasePortAudioStart()
{
    std::shared_ptr<const sono::PortAudioStart> last;
    {
        const std::lock_guard<std::mutex> lock(sono::holdLock);
        if (sono::holds == 0) {
            return;
        }
        if (--sono::holds == 0) {
            last = std::move(sono::held);
            sono::held.reset();
        }
    }
    // Ends the start here, outside the lock, unless a bracket or a
    // background stream still holds it.
}
