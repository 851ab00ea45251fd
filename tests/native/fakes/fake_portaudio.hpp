// A scripted stand-in for PortAudio with the same Pa_* names: devices from a
// script, an error to inject at any call, every call logged (event_log.hpp),
// and streams whose callbacks are driven on demand: each Pa_IsStreamActive of
// a running stream first runs its next buffers, as if that much time had
// passed.
#ifndef SONO_FAKE_PORTAUDIO_HPP
#define SONO_FAKE_PORTAUDIO_HPP

#include <portaudio.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fakepa {

struct Device {
    std::string name = "device";
    int maxInputChannels = 2;
    int maxOutputChannels = 2;
    double defaultLowInputLatency = 0.01;
    double defaultLowOutputLatency = 0.02;
    double defaultHighInputLatency = 0.1;
    double defaultHighOutputLatency = 0.2;
    double defaultSampleRate = 44100.0;
    std::vector<double> otherSampleRates; // what Pa_IsFormatSupported takes beside the default
    PaHostApiTypeId hostApi = paALSA;     // the host API the device belongs to
};

// What Pa_OpenStream was given.
struct OpenedStream {
    bool hasInput = false;
    bool hasOutput = false;
    PaStreamParameters input{};
    PaStreamParameters output{};
    double sampleRate = 0.0;
    unsigned long framesPerBuffer = 0;
    PaStreamFlags flags = 0;
    PaStreamCallback *callback = nullptr;
    void *userData = nullptr;
};

struct Script {
    // One entry per device index; an empty entry has no PortAudio record.
    std::vector<std::optional<Device>> devices;
    // When set, Pa_GetDeviceCount answers this instead of devices.size().
    std::optional<int> deviceCount;
    PaDeviceIndex defaultInput = paNoDevice;
    PaDeviceIndex defaultOutput = paNoDevice;
    // Interleaved input that the stream delivers; zeros once it runs out.
    std::vector<float> input;
    // Deliver a null input pointer to the recording callback.
    bool nullInput = false;
    // Callback buffers run on each Pa_IsStreamActive while the stream runs.
    int buffersPerCheck = 1;
    // After this many callbacks the stream stays active but its callback is
    // called no more, as with a stopped JACK server or a stalled driver.
    std::optional<int> stallAfterBuffers;
    // Calls (Pa_OpenStream, Pa_StartStream, Pa_StopStream, Pa_AbortStream,
    // Pa_CloseStream) that block until releaseHungCalls() and then answer
    // paTimedOut, changing nothing.
    std::vector<std::string> hangingCalls;
    // Pa_StartStream takes this long and then succeeds, and the first
    // `silentLooks` looks of the started stream move no frame, as with a
    // loaded JACK server that starts slowly.
    int startMilliseconds = 0;
    int silentLooks = 0;
    // What Pa_GetStreamTime answers for an open stream.
    double streamTime = 0.0;
    // What Pa_GetStreamInfo reports for the stream.
    double inputLatency = 0.011;
    double outputLatency = 0.022;
    // The stream goes inactive after this many callbacks, as a lost device does.
    std::optional<int> streamDiesAfterBuffers;
    // The code a stream that died reports through its callback's flags.
    PaStreamCallbackFlags statusFlags = 0;
    // Runs inside every Pa_OpenStream once the parameters are recorded, so a
    // test can look at the user data as the stream receives it.
    std::function<void(const OpenedStream &)> onOpenStream;
};

void reset();
Script &script();

// The `occurrence`-th call (1-based) of `function` returns `code` instead.
void failCall(const std::string &function, PaError code, int occurrence = 1);
// The next call of `function` from now returns `code` instead.
void failNextCall(const std::string &function, PaError code);

const OpenedStream &lastStream();
// What Pa_IsFormatSupported was last asked (no callback, no frames). It
// answers: paInvalidDevice without a record, paInvalidChannelCount beyond the
// device's channels in that direction, paInvalidSampleRate for any rate but
// the device's default and its otherSampleRates, else paFormatIsSupported.
const OpenedStream &lastFormatQuery();
// Every float that output callbacks wrote, in order.
const std::vector<float> &played();
int callbackCalls();
// Kills the running stream's server: the stream goes inactive at once and its
// callback is never called again, as with a JACK server that was killed.
void killServer();

// Calls the callback of a stream that is still open once more, as PortAudio
// does for a stream it never closed; false when no stream is open.
bool runLateCallback();

// Unblocks the calls of Script::hangingCalls and waits until they have
// returned.
void releaseHungCalls();
// How many calls are blocked in hangingCalls right now.
int hungCalls();
// Whether Pa_SetStreamFinishedCallback gave the running stream a callback.
bool finishedCallbackSet();
int finishedCallbackCalls();

// Open brackets: successful Pa_Initialize calls minus Pa_Terminate calls.
int openBrackets();
bool streamOpen();

} // namespace fakepa

#endif
