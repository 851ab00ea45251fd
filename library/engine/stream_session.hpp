// One callback stream inside a PortAudio bracket of its own, from the device
// check to the end of the bracket: the shell that playback, recording and the
// background stream share. The session opens the bracket, checks the devices,
// builds the stream parameters, opens and starts the stream, looks at it while
// it runs (its end, a stall, the caller's interrupt), ends it, and gives it up
// to PortAudio when the device is lost.
#ifndef SONO_STREAM_SESSION_HPP
#define SONO_STREAM_SESSION_HPP

#include "end_signal.hpp"
#include "portaudio_bracket.hpp"

#include <portaudio.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <utility>

namespace sono {

// The latency a side suggests to PortAudio: its device's default low or
// high latency, or a number of seconds.
struct SuggestedLatency {
    enum class Kind { Low, High, Seconds };
    Kind kind = Kind::Low;
    double seconds = 0.0;
};

struct StreamSide {
    bool used = false;
    PaDeviceIndex device = paNoDevice;
    int channels = 0;
    SuggestedLatency latency{};
};

// What differs from one engine's stream to another's: the sides, the rate,
// and how PortAudio is to call back.
struct StreamShape {
    StreamSide input;
    StreamSide output;
    double sampleRate = 0.0;
    unsigned long framesPerBuffer = 0;
    PaStreamFlags flags = paNoFlag;
    PaStreamCallback *callback = nullptr;
};

// What the engine hands the session (stream_plan.hpp builds it). `record`
// owns everything a callback may touch (the callback's user data, its
// buffers, the end signal); when the stream is given up, the session keeps
// it for the rest of the process.
struct StreamPlan {
    StreamShape shape;
    void *userData = nullptr;
    // Notifies `end`; PortAudio calls it with `userData` once the stream has
    // become inactive.
    PaStreamFinishedCallback *finished = nullptr;
    EndSignal *end = nullptr;
    // Frames the callback has moved so far (read while it runs).
    std::int64_t (*progress)(const void *userData) = nullptr;
    // Whether the callback has handled the stream's last frame.
    bool (*reachedEnd)(const void *userData) = nullptr;
    // Makes a late callback touch no buffer (an atomic store).
    void (*neutralise)(void *userData) = nullptr;
    std::shared_ptr<void> record;
};

// A new record for a stream's callback (the plan's `record`), or null when
// there is no memory for it.
template <typename Run>
std::shared_ptr<Run> newStreamRecord()
{
    try {
        return std::make_shared<Run>();
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

// The record of the device a stream is to open on, read inside the bracket,
// or null with the code the engine answers instead: paInvalidDevice where
// PortAudio has no record (there is no latency to suggest, and PortAudio
// would refuse the index anyway), paDeviceUnavailable for a JACK device once
// a JACK server has been lost in this process.
const PaDeviceInfo *deviceForStream(PaDeviceIndex device, PaError *refusal);

// The parameters of one side of a stream: float samples, `latency` suggested.
PaStreamParameters parametersFor(const StreamSide &side, PaTime latency);

class StreamSession {
public:
    explicit StreamSession(StreamPlan plan);
    // A stream still running is aborted; the bracket ends.
    ~StreamSession();
    StreamSession(const StreamSession &) = delete;
    StreamSession &operator=(const StreamSession &) = delete;

    // Opens the bracket, checks the devices, opens and starts the stream: 0
    // or the first failure (then the bracket has ended again). A stream whose
    // start failed is left for Pa_Terminate to dispose of, or closed here
    // once PortAudio stays initialized for good. `beforeStart`, when given, runs
    // once the stream is open and before it starts (no callback runs yet):
    // what is sized by the stream's rate and channels is made there, once
    // the device has taken them; its failure closes the stream and is the
    // answer.
    PaError start(const std::function<PaError()> &beforeStart = nullptr);

    // The two halves of start(): open() leaves the stream open and not
    // started (no callback runs; opened() is true), startOpened() starts it
    // then, with start()'s answers (paBadStreamPtr when nothing is open,
    // paStreamIsNotStopped when it runs already). An opened stream that is
    // aborted or destroyed is closed unstarted.
    PaError open(const std::function<PaError()> &beforeStart = nullptr);
    PaError startOpened();
    bool opened() const { return opened_; }

    // Asked inside the bracket, once the devices are known and before the
    // stream opens, with the output device's record (null without output):
    // 0 to go on, or the code the start then answers (nothing was opened).
    void setAdmission(std::function<PaError(const PaDeviceInfo *output)> admission)
    {
        admission_ = std::move(admission);
    }

    // Whether PortAudio calls the stream active now: a look that changes
    // nothing (stillRunning is the one that concludes).
    bool looksActive() const;
    // On JACK, the number of the first of PortAudio's ports of each side
    // (PortAudio:out_N, in_N); -1 elsewhere or for a side it lacks.
    int firstOutPort() const { return firstOutPort_; }
    int firstInPort() const { return firstInPort_; }

    // One look at the running stream. While it runs, returns true. Once it
    // has ended (its last frame handled, lost, or stalled), it is ended in
    // PortAudio, the bracket ends, and `*outcome` receives 0 or the failure:
    // PortAudio's code if it reported one, else paDeviceUnavailable for a
    // stream that stopped before its last frame or moved nothing for the
    // stall limit.
    bool stillRunning(PaError *outcome);

    // Looks until the stream has ended; the interrupt check aborts it and
    // answers SONO_INTERRUPTED.
    PaError runToEnd();

    // Aborts the running stream now and ends the bracket: 0 or a failure.
    PaError abort();

    // At the process's exit: a running JACK stream is given up instead of
    // aborted, since PortAudio's JACK layer aborts the process when it ends a
    // stream whose server died an instant before (sooner than a probe can
    // tell); the exit itself disconnects the client. Any other stream is
    // aborted as usual.
    void endAtExit();

    bool running() const { return running_; }
    PaStream *stream() const { return stream_; }
    PaHostApiIndex hostApi() const { return hostApi_; }
    // The latencies suggested to PortAudio (seconds; 0 for a side the stream
    // does not have), and the frames per buffer asked of it.
    PaTime requestedInputLatency() const { return requestedInput_; }
    PaTime requestedOutputLatency() const { return requestedOutput_; }
    unsigned long framesPerBuffer() const { return plan_.shape.framesPerBuffer; }

private:
    // The parameters of a side the stream has, with the latency it suggests
    // (`low` and `high` are its device's defaults); false, with `*refusal`,
    // for a device it cannot open on.
    bool sideParameters(const StreamSide &side, PaTime PaDeviceInfo::*low, PaTime PaDeviceInfo::*high,
                        PaStreamParameters *parameters, PaTime *requested, PaError *refusal);
    bool stalled();
    PaError endFinished();
    PaError endLost(PaError activity, bool stall);
    PaError endNow(bool abortIt);
    PaError giveUpStarting();
    PaError closeUnstarted(PaError code);
    void giveUp();
    void leaveBracket();

    StreamPlan plan_;
    std::function<PaError(const PaDeviceInfo *output)> admission_;
    int firstOutPort_ = -1;
    int firstInPort_ = -1;
    std::optional<StreamBracket> bracket_;
    PaStream *stream_ = nullptr;
    bool running_ = false;
    bool opened_ = false; // open and not yet started
    PaHostApiIndex hostApi_ = -1;
    PaTime requestedInput_ = 0.0;
    PaTime requestedOutput_ = 0.0;
    std::int64_t lastProgress_ = 0;
    std::chrono::steady_clock::time_point lastMove_;
};

// The blocking engines' whole stream: starts a session on `plan` and looks at
// it until the stream has ended (StreamSession::runToEnd).
PaError runToEnd(StreamPlan plan);

} // namespace sono

#endif
