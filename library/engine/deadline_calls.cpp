#include "deadline_calls.hpp"

#include "fork_handler.hpp"
#include "jack_server_probe.hpp"
#include "stream_timing.hpp"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace sono {

namespace {

// One PortAudio call handed to the worker; shared, since the worker may
// still run it after the caller has stopped waiting.
struct PendingCall {
    std::function<PaError(PaStream **)> call;
    PaStream *stream = nullptr;
    bool finished = false;
    PaError code = paNoError;
};

// The thread that makes the calls: one for the process, so that streams do
// not start threads of their own. A worker stuck in PortAudio is left there
// and the next call gets a new one; should its call ever return, it ends and
// releases its record, which from then on is its own. The current worker is
// never destroyed: a detached worker may use it while the process exits.
struct Worker {
    std::mutex mutex;
    std::condition_variable changed;
    std::shared_ptr<PendingCall> job;
    bool abandoned = false;
};

Worker *current = nullptr; // touched by the interpreter's thread only
bool forkHandlerSet = false;

void run(Worker *worker)
{
    std::unique_lock<std::mutex> lock(worker->mutex);
    for (;;) {
        worker->changed.wait(lock, [worker] { return worker->job != nullptr || worker->abandoned; });
        if (worker->job == nullptr) {
            break;
        }
        const std::shared_ptr<PendingCall> job = worker->job;
        lock.unlock();
        PaStream *stream = job->stream;
        const PaError code = job->call(&stream);
        lock.lock();
        job->stream = stream;
        job->code = code;
        job->finished = true;
        worker->job = nullptr;
        worker->changed.notify_all();
        if (worker->abandoned) {
            break;
        }
    }
    // Abandoned: the caller that gave up on it has let go of the lock and
    // never looks at this worker again.
    lock.unlock();
    delete worker;
}

// A forked child has no worker thread, whatever the parent had.
void forgetWorkerInChild() { current = nullptr; }

Worker *worker()
{
    if (current != nullptr) {
        return current;
    }
    if (!forkHandlerSet) {
        forkHandlerSet = runInForkedChild(forgetWorkerInChild);
    }
    auto *fresh = new (std::nothrow) Worker();
    if (fresh == nullptr) {
        return nullptr;
    }
    try {
        std::thread(run, fresh).detach();
    } catch (const std::exception &) {
        delete fresh;
        return nullptr;
    }
    current = fresh;
    return current;
}

} // namespace

DeadlineResult callWithinDeadline(std::function<PaError(PaStream **)> call, PaStream **stream)
{
    Worker *const w = worker();
    std::shared_ptr<PendingCall> job;
    try {
        job = std::make_shared<PendingCall>();
        job->call = call;
    } catch (const std::exception &) {
        job = nullptr;
    }
    if (w == nullptr || job == nullptr) {
        // No thread to spare: wait without a deadline, as PortAudio does.
        return {call(stream), false};
    }
    job->stream = *stream;
    std::unique_lock<std::mutex> lock(w->mutex);
    w->job = job;
    w->changed.notify_all();
    const bool finished = w->changed.wait_for(
        lock, std::chrono::milliseconds(streamTiming().endingMilliseconds), [&job] { return job->finished; });
    if (!finished) {
        w->abandoned = true;
        current = nullptr;
        return {paDeviceUnavailable, true};
    }
    *stream = job->stream;
    return {job->code, false};
}

namespace {

DeadlineResult callWithin(PaError (*call)(PaStream *), PaStream *stream)
{
    return callWithinDeadline([call](PaStream **s) { return call(*s); }, &stream);
}

} // namespace

DeadlineResult stopAndClose(PaStream *stream, bool abort, bool jack)
{
    const auto serverGone = [jack] { return jack && probeJackServer() == JackServer::Gone; };
    if (serverGone()) {
        return {paDeviceUnavailable, true};
    }
    const DeadlineResult stopped = callWithin(abort ? Pa_AbortStream : Pa_StopStream, stream);
    // A stream that completed itself may already count as stopped (PortAudio's
    // WASAPI answers paStreamIsStopped for it): stopped either way, so it is
    // closed.
    if (stopped.stuck || (stopped.code != paNoError && stopped.code != paStreamIsStopped)) {
        return stopped;
    }
    if (serverGone()) {
        return {paDeviceUnavailable, true};
    }
    return callWithin(Pa_CloseStream, stream);
}

} // namespace sono
