/*
 * Ends a PortAudio stream without normally letting a blocking stop, abort or close hold the caller
 * past a configured limit. Each call runs on a helper thread that shares a PendingCall with the
 * caller, who waits on its condition variable. For a JACK stream the server is probed before the
 * stop and again before the close, and a vanished server is reported as stuck without the next
 * PortAudio call.
 */
#include "stream_ending.hpp"

#include "jack_server_probe.hpp"
#include "stream_timing.hpp"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace sono {

namespace {

// Shared between the caller and the helper thread, which may outlive the
// caller's wait.
struct PendingCall {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    PaError code = paNoError;
    PaStream *stream = nullptr;
};

} // namespace

EndingResult callWithinDeadline(std::function<PaError(PaStream **)> call, PaStream **stream)
{
    const long milliseconds = streamTiming().endingMilliseconds;
    std::shared_ptr<PendingCall> pending;
    std::thread helper;
    try {
        pending = std::make_shared<PendingCall>();
        pending->stream = *stream;
        helper = std::thread([pending, call] {
            // The call works on a local copy of the pointer, because the caller's variable may be
            // gone when a late call returns.
            PaStream *opened = pending->stream;
            const PaError code = call(&opened);
            const std::lock_guard<std::mutex> lock(pending->mutex);
            pending->code = code;
            pending->stream = opened;
            pending->finished = true;
            pending->done.notify_one();
        });
    } catch (const std::exception &) {
        // No thread to spare: wait without a deadline, as PortAudio does.
        return {call(stream), false};
    }
    std::unique_lock<std::mutex> lock(pending->mutex);
    // The predicate catches a result that came in before the wait began, and ignores spurious
    // wake-ups.
    const bool finished = pending->done.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                                 [&pending] { return pending->finished; });
    if (!finished) {
        lock.unlock();
        // The detached helper keeps the PendingCall alive through its own shared pointer; the
        // caller's stream pointer stays unchanged.
        helper.detach();
        return {paDeviceUnavailable, true};
    }
    *stream = pending->stream;
    lock.unlock();
    helper.join();
    return {pending->code, false};
}

namespace {

EndingResult callWithin(PaError (*call)(PaStream *), PaStream *stream)
{
    return callWithinDeadline([call](PaStream **s) { return call(*s); }, &stream);
}

} // namespace

EndingResult stopAndClose(PaStream *stream, bool abort, bool jack)
{
    const auto serverGone = [jack] { return jack && probeJackServer() == JackServer::Gone; };
    if (serverGone()) {
        return {paDeviceUnavailable, true};
    }
    const EndingResult stopped = callWithin(abort ? Pa_AbortStream : Pa_StopStream, stream);
    // After a timeout the helper may still be inside the stop, so the close must not run on the
    // same stream.
    if (stopped.stuck || stopped.code != paNoError) {
        return stopped;
    }
    if (serverGone()) {
        return {paDeviceUnavailable, true};
    }
    return callWithin(Pa_CloseStream, stream);
}

} // namespace sono
