/*
 * Keeps one process-wide State holding the script, the call counts and a single stream, and
 * answers the Pa_* functions from it. Pa_* calls other than Pa_Sleep pass through enter(), which
 * logs and counts them and yields the code injected for that occurrence. No audio thread exists:
 * buffers run on the caller's thread inside Pa_IsStreamActive or runLateCallback(). Calls scripted
 * to hang wait on a separate Hang object until releaseHungCalls(). A test calls reset() first,
 * then fills script(), then runs the code that uses PortAudio.
 */
#include "fake_portaudio.hpp"

#include "event_log.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace fakepa {
namespace {

// The one stream there can be. Pa_OpenStream replaces it whole, which also clears the finished
// callback and the completion mark, so a finished callback has to be set after the open.
struct Stream {
    OpenedStream params;
    bool started = false;
    bool complete = false; // answers inactive from the next look on
    // Counts samples, not frames, and carries over from buffer to buffer, so each buffer continues
    // in the scripted input where the last one ended.
    std::size_t inputPosition = 0;
    PaStreamFinishedCallback *finished = nullptr;
    PaStreamInfo info{};
};

// Calls that block until released; shared with the library's helper threads.
struct Hang {
    // Kept apart from State because reset() assigns a fresh State, which a mutex or condition
    // variable inside it would not allow, and because blocked threads still use this object
    // meanwhile.
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    // Threads now waiting in hangsHere(). Each change is notified, since releaseHungCalls() waits
    // for it to reach zero.
    int blocked = 0;
};

Hang &hang()
{
    static Hang h;
    return h;
}

struct State {
    Script script;
    // Holds one failure per function: injecting a second one for the same name replaces the first.
    std::map<std::string, std::pair<int, PaError>> failures; // call -> (occurrence, code)
    std::map<std::string, int> calls;
    OpenedStream last;
    std::vector<float> played;
    // Runs on across streams until reset(), and the stall and death limits compare against this
    // total. With streamDiesAfterBuffers at 3 and two buffers run on a first stream, a second
    // stream dies after its first buffer.
    int callbackCalls = 0;
    int finishedCalls = 0;
    // Nesting depth of Pa_Initialize; the library counts as initialized while it is above zero.
    int brackets = 0;
    Stream stream;
    bool streamOpen = false;
    PaDeviceInfo info{};
    std::vector<PaDeviceInfo> infos;
    PaHostApiInfo hostApis[2]{};
    OpenedStream formatQuery;
};

State &state()
{
    static State s;
    return s;
}

// Logs the call and answers the injected code for it, if any (else 0).
PaError enter(const std::string &function)
{
    // Hanging calls may come from helper threads, so the log and the counters are updated under
    // the lock. It is released on return, before hangsHere() takes the same non-recursive mutex.
    const std::lock_guard<std::mutex> lock(hang().mutex);
    testlog::record(function);
    State &s = state();
    const int n = ++s.calls[function];
    auto failure = s.failures.find(function);
    // Matches exactly one occurrence, so the failure does not repeat. With occurrence 2, the first
    // call gets paNoError, the second the injected code, and the third paNoError again.
    if (failure != s.failures.end() && failure->second.first == n) {
        return failure->second.second;
    }
    return paNoError;
}

bool initialized() { return state().brackets > 0; }

// Calls the stream's callback once on the current thread and applies its result. The callback
// pointer is used unchecked, so the stream must have been opened with one.
void runOneBuffer()
{
    State &s = state();
    Stream &st = s.stream;
    const unsigned long frames = st.params.framesPerBuffer;
    std::vector<float> out;
    std::vector<float> in;
    if (st.params.hasOutput) {
        // The fill value makes samples that the callback leaves unwritten show up in played()
        // instead of passing for silence.
        out.assign(frames * static_cast<unsigned long>(st.params.output.channelCount), -99.0f);
    }
    const float *inputPointer = nullptr;
    if (st.params.hasInput && !s.script.nullInput) {
        const auto count = frames * static_cast<unsigned long>(st.params.input.channelCount);
        in.assign(count, 0.0f);
        // The position moves only as far as the script has samples. With 4 frames of 2 channels
        // and 10 scripted samples, the first buffer takes 8 and the second takes 2 followed by six
        // zeros. Null input skips this and consumes nothing.
        for (std::size_t i = 0; i < count && st.inputPosition < s.script.input.size(); ++i) {
            in[i] = s.script.input[st.inputPosition++];
        }
        inputPointer = in.data();
    }
    PaStreamCallbackTimeInfo time{};
    // Counted before the call, so a callback that reads callbackCalls() finds itself included.
    ++s.callbackCalls;
    const int result = st.params.callback(inputPointer, out.empty() ? nullptr : out.data(), frames, &time,
                                          s.script.statusFlags, st.params.userData);
    s.played.insert(s.played.end(), out.begin(), out.end());
    // Tested before the callback's result, so a stream that dies on this buffer never reports
    // finished, even if the callback returned paComplete at the same time.
    if (s.script.streamDiesAfterBuffers && s.callbackCalls >= *s.script.streamDiesAfterBuffers) {
        st.complete = true; // gone without PortAudio's finished callback
        return;
    }
    if (result != paContinue) {
        st.complete = true;
        if (st.finished != nullptr) {
            ++s.finishedCalls;
            st.finished(st.params.userData);
        }
    }
}

// A limit of 3 lets three callbacks run and then no more from Pa_IsStreamActive; a limit of 0 lets
// none run. runLateCallback() does not ask here.
bool stalled()
{
    const State &s = state();
    return s.script.stallAfterBuffers && s.callbackCalls >= *s.script.stallAfterBuffers;
}

// Whether `function` is scripted to hang; if so, blocks until released.
bool hangsHere(const std::string &function)
{
    const auto &calls = state().script.hangingCalls;
    if (std::find(calls.begin(), calls.end(), function) == calls.end()) {
        return false;
    }
    Hang &h = hang();
    std::unique_lock<std::mutex> lock(h.mutex);
    ++h.blocked;
    // Wakes a waiter in releaseHungCalls() so that it looks at the new count; the thread itself
    // then waits for the release.
    h.changed.notify_all();
    // The flag stays set until reset(), so a scripted call made after a release passes straight
    // through, yet still returns true and makes its caller answer paTimedOut.
    h.changed.wait(lock, [&h] { return h.released; });
    --h.blocked;
    h.changed.notify_all();
    return true;
}

} // namespace

void reset()
{
    // Has to come first: threads blocked under the old script must leave their wait before the
    // flag is lowered below, or they would go on waiting into the next test.
    releaseHungCalls();
    state() = State{};
    const std::lock_guard<std::mutex> lock(hang().mutex);
    hang().released = false;
    testlog::clear();
}

void releaseHungCalls()
{
    Hang &h = hang();
    std::unique_lock<std::mutex> lock(h.mutex);
    h.released = true;
    h.changed.notify_all();
    // Returns at once when nothing is blocked. The wait gives up the lock, which the woken threads
    // need in order to count themselves out.
    h.changed.wait(lock, [&h] { return h.blocked == 0; });
}

int hungCalls()
{
    const std::lock_guard<std::mutex> lock(hang().mutex);
    return hang().blocked;
}

bool finishedCallbackSet() { return state().stream.finished != nullptr; }
int finishedCallbackCalls() { return state().finishedCalls; }

Script &script() { return state().script; }

void failCall(const std::string &function, PaError code, int occurrence)
{
    state().failures[function] = {occurrence, code};
}

void failNextCall(const std::string &function, PaError code)
{
    // Turns "next" into an absolute occurrence: after three calls this stores 4. A function not
    // called yet counts as 0 and gets 1.
    state().failures[function] = {state().calls[function] + 1, code};
}

const OpenedStream &lastStream() { return state().last; }
const OpenedStream &lastFormatQuery() { return state().formatQuery; }
const std::vector<float> &played() { return state().played; }
int callbackCalls() { return state().callbackCalls; }
int openBrackets() { return state().brackets; }
void killServer() { state().stream.complete = true; }
bool runLateCallback()
{
    // Looks only at whether the stream is open, not at whether it was started or has completed, so
    // the callback can run after its own paComplete.
    if (!state().streamOpen) {
        return false;
    }
    runOneBuffer();
    return true;
}
bool streamOpen() { return state().streamOpen; }

} // namespace fakepa

using fakepa::enter;
using fakepa::state;

extern "C" {

PaError Pa_Initialize(void)
{
    const PaError code = enter("Pa_Initialize");
    if (code == paNoError) {
        ++state().brackets;
    }
    return code;
}

PaError Pa_Terminate(void)
{
    const PaError code = enter("Pa_Terminate");
    // An uninitialized library takes precedence over an injected code. Otherwise the bracket is
    // closed even when a failure was injected, and that code is still returned.
    if (!fakepa::initialized()) {
        return paNotInitialized;
    }
    if (--state().brackets == 0) {
        state().streamOpen = false; // PortAudio closes what is left open
    }
    return code;
}

int Pa_GetVersion(void)
{
    // The result is dropped: the call is logged and counted, but a failure injected for it leaves
    // the answer unchanged.
    enter("Pa_GetVersion");
    return 1246720;
}

const char *Pa_GetVersionText(void)
{
    enter("Pa_GetVersionText");
    return "PortAudio V19.6.0-devel (fake)";
}

const char *Pa_GetErrorText(PaError code)
{
    enter("Pa_GetErrorText");
    switch (code) {
    case paNoError:
        return "Success";
    case paBadBufferPtr:
        return "Bad buffer pointer";
    case paInsufficientMemory:
        return "Insufficient memory";
    case paInvalidDevice:
        return "Invalid device";
    case paInvalidSampleRate:
        return "Invalid sample rate";
    case paInvalidChannelCount:
        return "Invalid number of channels";
    case paDeviceUnavailable:
        return "Device unavailable";
    case paNotInitialized:
        return "PortAudio not initialized";
    default:
        return "Invalid error code";
    }
}

PaDeviceIndex Pa_GetDeviceCount(void)
{
    const PaError code = enter("Pa_GetDeviceCount");
    if (code != paNoError) {
        return code;
    }
    if (!fakepa::initialized()) {
        return paNotInitialized;
    }
    const auto &s = state().script;
    // A scripted count may exceed the device table; Pa_GetDeviceInfo then answers null for the
    // surplus indices.
    return s.deviceCount ? *s.deviceCount : static_cast<PaDeviceIndex>(s.devices.size());
}

PaDeviceIndex Pa_GetDefaultInputDevice(void)
{
    enter("Pa_GetDefaultInputDevice");
    return fakepa::initialized() ? state().script.defaultInput : paNoDevice;
}

PaDeviceIndex Pa_GetDefaultOutputDevice(void)
{
    enter("Pa_GetDefaultOutputDevice");
    return fakepa::initialized() ? state().script.defaultOutput : paNoDevice;
}

const PaDeviceInfo *Pa_GetDeviceInfo(PaDeviceIndex device)
{
    enter("Pa_GetDeviceInfo");
    auto &s = state();
    if (!fakepa::initialized() || device < 0 || static_cast<std::size_t>(device) >= s.script.devices.size() ||
        !s.script.devices[static_cast<std::size_t>(device)]) {
        return nullptr;
    }
    const fakepa::Device &d = *s.script.devices[static_cast<std::size_t>(device)];
    // One record serves all devices, so a later call overwrites what an earlier pointer shows. The
    // name points into the script's own string and lasts only while that device entry is left
    // alone.
    s.info = PaDeviceInfo{};
    s.info.structVersion = 2;
    s.info.name = d.name.c_str();
    s.info.maxInputChannels = d.maxInputChannels;
    s.info.maxOutputChannels = d.maxOutputChannels;
    s.info.defaultLowInputLatency = d.defaultLowInputLatency;
    s.info.defaultLowOutputLatency = d.defaultLowOutputLatency;
    s.info.defaultHighInputLatency = d.defaultHighInputLatency;
    s.info.defaultHighOutputLatency = d.defaultHighOutputLatency;
    s.info.defaultSampleRate = d.defaultSampleRate;
    // Must agree with the index order in Pa_GetHostApiInfo; any type other than JACK is filed
    // under ALSA.
    s.info.hostApi = d.hostApi == paJACK ? 1 : 0;
    return &s.info;
}

PaHostApiIndex Pa_GetHostApiCount(void)
{
    const PaError code = enter("Pa_GetHostApiCount");
    if (code != paNoError) {
        return code;
    }
    return fakepa::initialized() ? 2 : paNotInitialized;
}

// Two host APIs, ALSA (index 0) and JACK (1), each with the scripted devices
// of its type; a default device counts for the host API it belongs to.
const PaHostApiInfo *Pa_GetHostApiInfo(PaHostApiIndex hostApi)
{
    enter("Pa_GetHostApiInfo");
    auto &s = state();
    if (!fakepa::initialized() || hostApi < 0 || hostApi > 1) {
        return nullptr;
    }
    const PaHostApiTypeId type = hostApi == 0 ? paALSA : paJACK;
    // Empty entries and paNoDevice belong to neither host API. Devices ALSA, JACK, empty, ALSA
    // give counts of 2 and 1, although the device count is 4.
    auto belongs = [&](PaDeviceIndex device) {
        return device >= 0 && static_cast<std::size_t>(device) < s.script.devices.size() &&
               s.script.devices[static_cast<std::size_t>(device)] &&
               (s.script.devices[static_cast<std::size_t>(device)]->hostApi == paJACK) == (type == paJACK);
    };
    PaHostApiInfo &info = s.hostApis[hostApi];
    info = PaHostApiInfo{1, type,       hostApi == 0 ? "ALSA" : "JACK Audio Connection Kit",
                         0, paNoDevice, paNoDevice};
    for (std::size_t i = 0; i < s.script.devices.size(); ++i) {
        info.deviceCount += belongs(static_cast<PaDeviceIndex>(i)) ? 1 : 0;
    }
    info.defaultInputDevice = belongs(s.script.defaultInput) ? s.script.defaultInput : paNoDevice;
    info.defaultOutputDevice = belongs(s.script.defaultOutput) ? s.script.defaultOutput : paNoDevice;
    return &info;
}

PaError Pa_IsFormatSupported(const PaStreamParameters *inputParameters,
                             const PaStreamParameters *outputParameters, double sampleRate)
{
    const PaError code = enter("Pa_IsFormatSupported");
    auto &s = state();
    fakepa::OpenedStream &q = s.formatQuery;
    // Recorded before any failure is answered, so lastFormatQuery() shows rejected queries too.
    q = fakepa::OpenedStream{};
    q.hasInput = inputParameters != nullptr;
    q.hasOutput = outputParameters != nullptr;
    if (q.hasInput)
        q.input = *inputParameters;
    if (q.hasOutput)
        q.output = *outputParameters;
    q.sampleRate = sampleRate;
    if (code != paNoError) {
        return code;
    }
    if (!fakepa::initialized()) {
        return paNotInitialized;
    }
    // When both directions are given, only the output side is checked.
    const PaStreamParameters *asked = q.hasOutput ? outputParameters : inputParameters;
    if (asked == nullptr || asked->device < 0 ||
        static_cast<std::size_t>(asked->device) >= s.script.devices.size() ||
        !s.script.devices[static_cast<std::size_t>(asked->device)]) {
        return paInvalidDevice;
    }
    const fakepa::Device &d = *s.script.devices[static_cast<std::size_t>(asked->device)];
    const int most = q.hasOutput ? d.maxOutputChannels : d.maxInputChannels;
    if (asked->channelCount < 1 || asked->channelCount > most) {
        return paInvalidChannelCount;
    }
    // Rates are compared exactly, with no tolerance: 44100.5 does not match 44100.0.
    const bool taken = sampleRate == d.defaultSampleRate ||
                       std::find(d.otherSampleRates.begin(), d.otherSampleRates.end(), sampleRate) !=
                           d.otherSampleRates.end();
    return taken ? paFormatIsSupported : paInvalidSampleRate;
}

PaError Pa_OpenStream(PaStream **stream, const PaStreamParameters *inputParameters,
                      const PaStreamParameters *outputParameters, double sampleRate,
                      unsigned long framesPerBuffer, PaStreamFlags streamFlags,
                      PaStreamCallback *streamCallback, void *userData)
{
    const PaError code = enter("Pa_OpenStream");
    // A hung open returns before anything is recorded, so lastStream() keeps the earlier
    // parameters, onOpenStream does not run, and paTimedOut wins over an injected code.
    if (fakepa::hangsHere("Pa_OpenStream")) {
        return paTimedOut;
    }
    auto &s = state();
    fakepa::OpenedStream p;
    p.hasInput = inputParameters != nullptr;
    p.hasOutput = outputParameters != nullptr;
    if (p.hasInput)
        p.input = *inputParameters;
    if (p.hasOutput)
        p.output = *outputParameters;
    p.sampleRate = sampleRate;
    p.framesPerBuffer = framesPerBuffer;
    p.flags = streamFlags;
    p.callback = streamCallback;
    p.userData = userData;
    // Stored before the checks below, so a failed open is visible through lastStream() and the
    // hook as well.
    s.last = p;
    if (s.script.onOpenStream) {
        s.script.onOpenStream(p);
    }
    if (code != paNoError) {
        return code;
    }
    if (!fakepa::initialized()) {
        return paNotInitialized;
    }
    const PaStreamParameters *used = p.hasOutput ? outputParameters : inputParameters;
    if (used == nullptr || used->device < 0 ||
        static_cast<std::size_t>(used->device) >= s.script.devices.size()) {
        return paInvalidDevice;
    }
    if (used->channelCount < 1) {
        return paInvalidChannelCount;
    }
    s.stream = fakepa::Stream{};
    // The handle given out is the address of this shared object, the same for each open; the other
    // stream functions ignore the handle they receive.
    s.stream.params = p;
    s.streamOpen = true;
    *stream = &s.stream;
    return paNoError;
}

PaError Pa_StartStream(PaStream *)
{
    const PaError code = enter("Pa_StartStream");
    if (fakepa::hangsHere("Pa_StartStream")) {
        return paTimedOut;
    }
    if (code == paNoError) {
        std::this_thread::sleep_for(std::chrono::milliseconds(state().script.startMilliseconds));
        state().stream.started = true;
    }
    return code;
}

PaError Pa_IsStreamActive(PaStream *)
{
    const PaError code = enter("Pa_IsStreamActive");
    if (code != paNoError) {
        return code;
    }
    auto &s = state();
    if (!s.stream.started || s.stream.complete) {
        return 0;
    }
    // Each silent look uses up one count and reports active without running a buffer. With
    // silentLooks at 2, the third look is the first to move frames.
    if (s.script.silentLooks > 0) {
        --s.script.silentLooks;
        return 1;
    }
    // The look that runs the last buffer still sees the stream active, as
    // PortAudio does while it plays its own buffers out.
    for (int i = 0; i < s.script.buffersPerCheck; ++i) {
        // Checked again for each buffer because the previous one may have ended the stream. With
        // three buffers per look and paComplete on the second, the third is skipped, this look
        // answers 1 and the next answers 0.
        if (!s.stream.complete && !fakepa::stalled()) {
            fakepa::runOneBuffer();
        }
    }
    return 1;
}

// Returns without sleeping, so polling loops run at full speed, and logs the duration as part of
// the event. It bypasses enter(), so no failure can be injected here.
void Pa_Sleep(long milliseconds) { testlog::record("Pa_Sleep(" + std::to_string(milliseconds) + ")"); }

PaError Pa_SetStreamFinishedCallback(PaStream *, PaStreamFinishedCallback *callback)
{
    const PaError code = enter("Pa_SetStreamFinishedCallback");
    if (code == paNoError) {
        state().stream.finished = callback;
    }
    return code;
}

const PaStreamInfo *Pa_GetStreamInfo(PaStream *)
{
    enter("Pa_GetStreamInfo");
    auto &s = state();
    s.stream.info = PaStreamInfo{};
    s.stream.info.structVersion = 1;
    // A direction that the stream was not opened with reports zero latency, whatever the script
    // says.
    s.stream.info.inputLatency = s.stream.params.hasInput ? s.script.inputLatency : 0.0;
    s.stream.info.outputLatency = s.stream.params.hasOutput ? s.script.outputLatency : 0.0;
    s.stream.info.sampleRate = s.stream.params.sampleRate;
    return s.streamOpen ? &s.stream.info : nullptr;
}

PaTime Pa_GetStreamTime(PaStream *)
{
    enter("Pa_GetStreamTime");
    auto &s = state();
    return s.streamOpen ? s.script.streamTime : 0.0;
}

PaError Pa_StopStream(PaStream *)
{
    const PaError code = enter("Pa_StopStream");
    if (fakepa::hangsHere("Pa_StopStream")) {
        return paTimedOut;
    }
    if (code == paNoError) {
        // Only marks the stream as not running: the finished callback is not called, and the
        // stream stays open until it is closed or the last bracket ends.
        state().stream.started = false;
    }
    return code;
}

PaError Pa_AbortStream(PaStream *)
{
    const PaError code = enter("Pa_AbortStream");
    if (fakepa::hangsHere("Pa_AbortStream")) {
        return paTimedOut;
    }
    if (code == paNoError) {
        state().stream.started = false;
    }
    return code;
}

PaError Pa_CloseStream(PaStream *)
{
    const PaError code = enter("Pa_CloseStream");
    if (fakepa::hangsHere("Pa_CloseStream")) {
        return paTimedOut;
    }
    if (code == paNoError) {
        // The stream's parameters and finished callback are kept, so finishedCallbackSet() can
        // still be asked after the close.
        state().streamOpen = false;
    }
    return code;
}

} // extern "C"
