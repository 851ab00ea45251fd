#include "stream_session.hpp"

#include "abandoned_records.hpp"
#include "interrupt_check.hpp"
#include "jack_ports.hpp"
#include "lost_device.hpp"
#include "portaudio_stderr.hpp"
#include "sonocore.h"
#include "deadline_calls.hpp"
#include "stream_timing.hpp"

#include <utility>

namespace sono {

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

PaStreamParameters parametersFor(const StreamSide &side, PaTime latency)
{
    PaStreamParameters parameters{};
    parameters.device = side.device;
    parameters.channelCount = side.channels;
    parameters.sampleFormat = paFloat32;
    parameters.suggestedLatency = latency;
    parameters.hostApiSpecificStreamInfo = nullptr;
    return parameters;
}

const PaDeviceInfo *deviceForStream(PaDeviceIndex device, PaError *refusal)
{
    const PaDeviceInfo *info = Pa_GetDeviceInfo(device);
    if (info == nullptr) {
        *refusal = paInvalidDevice;
        return nullptr;
    }
    if (jackServerWasLost() && isJackHostApi(info->hostApi)) {
        *refusal = paDeviceUnavailable;
        return nullptr;
    }
    return info;
}

StreamSession::StreamSession(StreamPlan plan) : plan_(std::move(plan)) {}

StreamSession::~StreamSession()
{
    if (running_ || opened_) {
        (void)abort();
    }
    leaveBracket();
}

PaError StreamSession::start(const std::function<PaError()> &beforeStart)
{
    const PaError code = open(beforeStart);
    return code != paNoError ? code : startOpened();
}

PaError StreamSession::open(const std::function<PaError()> &beforeStart)
{
    bracket_.emplace();
    if (!bracket_->isOpen()) {
        const PaError code = bracket_->status();
        bracket_.reset();
        return code;
    }
    PaStreamParameters input{};
    PaStreamParameters output{};
    const StreamShape &shape = plan_.shape;
    PaError refusal = paNoError;
    if (!sideParameters(shape.input, &PaDeviceInfo::defaultLowInputLatency,
                        &PaDeviceInfo::defaultHighInputLatency, &input, &requestedInput_, &refusal) ||
        !sideParameters(shape.output, &PaDeviceInfo::defaultLowOutputLatency,
                        &PaDeviceInfo::defaultHighOutputLatency, &output, &requestedOutput_, &refusal)) {
        leaveBracket();
        return refusal;
    }
    if (admission_) {
        const PaDeviceInfo *outputDevice =
            shape.output.used ? Pa_GetDeviceInfo(shape.output.device) : nullptr;
        if (const PaError code = admission_(outputDevice); code != paNoError) {
            leaveBracket();
            return code;
        }
    }
    // Two ints, not bools: the call's closure then has no padding, bytes
    // never written that memcheck would follow into PortAudio's stream.
    const int hasInput = shape.input.used ? 1 : 0;
    const int hasOutput = shape.output.used ? 1 : 0;
    // Everything by value: a call that misses its deadline outlives the session.
    const double rate = shape.sampleRate;
    const unsigned long frames = shape.framesPerBuffer;
    const PaStreamFlags flags = shape.flags;
    PaStreamCallback *const callback = shape.callback;
    void *const userData = plan_.userData;
    // PortAudio prints a line on stderr for each check a refused open fails
    // ("Expression '...' failed in ..."), though the refusal comes back as a
    // code: kept off the console while the open runs.
    const DeadlineResult opened = [&] {
        const PortAudioStderrFilter quiet;
        return callWithinDeadline(
            [input, output, hasInput, hasOutput, rate, frames, flags, callback,
             userData](PaStream **stream) mutable {
                return Pa_OpenStream(stream, hasInput != 0 ? &input : nullptr,
                                     hasOutput != 0 ? &output : nullptr, rate, frames, flags, callback,
                                     userData);
            },
            &stream_);
    }();
    if (opened.stuck) {
        return giveUpStarting();
    }
    if (opened.code != paNoError) {
        stream_ = nullptr;
        leaveBracket();
        return opened.code;
    }
    // A background stream's ports are named in its description; a blocking
    // engine's are counted as it ends (endNow), where its host API is asked anyway.
    if (admission_ && isJackHostApi(hostApi_)) {
        const JackPortBases ports = claimJackPorts(shape.output.used ? shape.output.channels : 0,
                                                   shape.input.used ? shape.input.channels : 0);
        firstOutPort_ = shape.output.used ? ports.output : -1;
        firstInPort_ = shape.input.used ? ports.input : -1;
    }
    if (beforeStart) {
        if (const PaError code = beforeStart(); code != paNoError) {
            return closeUnstarted(code);
        }
    }
    // Without the wake-up the waits still see the end at their next look.
    (void)Pa_SetStreamFinishedCallback(stream_, plan_.finished);
    opened_ = true;
    return paNoError;
}

PaError StreamSession::startOpened()
{
    if (!opened_) {
        return running_ ? paStreamIsNotStopped : paBadStreamPtr;
    }
    opened_ = false;
    const DeadlineResult started = [&] {
        const PortAudioStderrFilter quiet;
        return callWithinDeadline([](PaStream **stream) { return Pa_StartStream(*stream); }, &stream_);
    }();
    if (started.stuck) {
        return giveUpStarting();
    }
    if (started.code != paNoError) {
        // Left for Pa_Terminate to dispose of, unless PortAudio stays
        // initialized for good: then nothing else would close it.
        if (portAudioIsKept()) {
            const DeadlineResult closed =
                callWithinDeadline([](PaStream **stream) { return Pa_CloseStream(*stream); }, &stream_);
            if (closed.stuck) {
                giveUp();
            }
        }
        leaveBracket();
        return started.code;
    }
    // The stall clock starts once the stream runs: a start that took long
    // (a loaded JACK server) is no stall.
    lastProgress_ = plan_.progress(plan_.userData);
    lastMove_ = Clock::now();
    running_ = true;
    return paNoError;
}

bool StreamSession::sideParameters(const StreamSide &side, PaTime PaDeviceInfo::*low,
                                   PaTime PaDeviceInfo::*high, PaStreamParameters *parameters,
                                   PaTime *requested, PaError *refusal)
{
    if (!side.used) {
        return true;
    }
    const PaDeviceInfo *info = deviceForStream(side.device, refusal);
    if (info == nullptr) {
        return false;
    }
    const SuggestedLatency &latency = side.latency;
    const PaTime seconds = latency.kind == SuggestedLatency::Kind::Seconds ? latency.seconds
                           : latency.kind == SuggestedLatency::Kind::High  ? info->*high
                                                                           : info->*low;
    *parameters = parametersFor(side, seconds);
    *requested = seconds;
    hostApi_ = info->hostApi;
    return true;
}

bool StreamSession::stalled()
{
    const std::int64_t progress = plan_.progress(plan_.userData);
    const Clock::time_point now = Clock::now();
    if (progress != lastProgress_) {
        lastProgress_ = progress;
        lastMove_ = now;
        return false;
    }
    return now - lastMove_ >= std::chrono::milliseconds(streamTiming().stallMilliseconds);
}

bool StreamSession::looksActive() const { return running_ && Pa_IsStreamActive(stream_) == 1; }

bool StreamSession::stillRunning(PaError *outcome)
{
    const PaError activity = Pa_IsStreamActive(stream_);
    if (activity == 1) {
        if (!stalled()) {
            return true;
        }
        *outcome = endLost(paNoError, true);
        return false;
    }
    // A negative answer after the last frame changes nothing: the stream is
    // stopped and closed as usual.
    *outcome = plan_.reachedEnd(plan_.userData) ? endFinished() : endLost(activity, false);
    return false;
}

PaError StreamSession::runToEnd()
{
    PaError outcome = paNoError;
    while (stillRunning(&outcome)) {
        if (interruptRequested()) {
            (void)abort();
            return SONO_INTERRUPTED;
        }
        plan_.end->waitFor(streamTiming().lookMilliseconds);
    }
    return outcome;
}

PaError StreamSession::abort()
{
    if (opened_) {
        opened_ = false;
        return closeUnstarted(paNoError);
    }
    if (!running_) {
        return paNoError;
    }
    return endNow(true);
}

void StreamSession::endAtExit()
{
    if (opened_) {
        (void)abort();
        return;
    }
    if (!running_) {
        return;
    }
    if (!isJackHostApi(hostApi_)) {
        (void)abort();
        return;
    }
    running_ = false;
    giveUp();
    leaveBracket();
}

PaError StreamSession::endFinished() { return endNow(false); }

// Ends the stream in PortAudio under the deadline (a stream that misses it is
// given up) and then the bracket.
PaError StreamSession::endNow(bool abortIt)
{
    running_ = false;
    const bool jack =
        bracket_ && bracket_->jackServerAtStart() == JackServer::Answers && isJackHostApi(hostApi_);
    if (jack && !admission_) {
        (void)claimJackPorts(plan_.shape.output.used ? plan_.shape.output.channels : 0,
                             plan_.shape.input.used ? plan_.shape.input.channels : 0);
    }
    const DeadlineResult ending = stopAndClose(stream_, abortIt, jack);
    if (ending.stuck) {
        giveUp();
    } else if (ending.code == paNoError) {
        stream_ = nullptr;
    } else if (portAudioIsKept()) {
        // A stream whose stop or close failed stays open for good, and its
        // callback may still be called: it must touch no buffer, and its
        // record must outlive the session.
        plan_.neutralise(plan_.userData);
        keepForGood(plan_.record);
    }
    leaveBracket();
    return ending.code;
}

// The device went away before the last frame (or stopped moving frames): the
// sound was not played, or the recording not made, in full.
PaError StreamSession::endLost(PaError activity, bool stall)
{
    const PaError reported = activity < 0 ? activity : paNoError;
    if (isJackHostApi(hostApi_)) {
        // Any stop, abort or close would wait on the dead (or stopped) server.
        running_ = false;
        giveUp();
        leaveBracket();
        return reported != paNoError ? reported : paDeviceUnavailable;
    }
    // A stalled stream has nothing to drain and may never drain: aborted.
    const PaError ending = endNow(stall);
    if (reported != paNoError) {
        return reported;
    }
    return ending != paNoError ? ending : paDeviceUnavailable;
}

// An open or a start that missed its deadline: the stream, if any, is
// PortAudio's for good, and the device counts as lost.
PaError StreamSession::giveUpStarting()
{
    giveUp();
    leaveBracket();
    return paDeviceUnavailable;
}

// A stream opened but never started, closed again under the deadline.
PaError StreamSession::closeUnstarted(PaError code)
{
    const DeadlineResult closed =
        callWithinDeadline([](PaStream **stream) { return Pa_CloseStream(*stream); }, &stream_);
    if (closed.stuck) {
        giveUp();
    } else {
        stream_ = nullptr;
    }
    leaveBracket();
    return code;
}

void StreamSession::giveUp()
{
    plan_.neutralise(plan_.userData);
    keepForGood(plan_.record);
    rememberLostStream(hostApi_);
    stream_ = nullptr;
}

void StreamSession::leaveBracket() { bracket_.reset(); }

PaError runToEnd(StreamPlan plan)
{
    StreamSession session(std::move(plan));
    const PaError code = session.start();
    if (code != paNoError) {
        return code;
    }
    return session.runToEnd();
}

} // namespace sono
