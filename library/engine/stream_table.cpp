#include "stream_table.hpp"

#include "file_failure.hpp"
#include "stream_plan.hpp"
#include "virtual_device.hpp"

#include <sndfile.h>

#include <new>
#include <string>
#include <utility>

namespace sono {

bool mayFollow(StreamState current, StreamState next)
{
    switch (next) {
    case StreamState::Starting:
        return current == StreamState::Collected;
    case StreamState::Opened:
        return current == StreamState::Starting;
    case StreamState::Running:
        return current == StreamState::Starting || current == StreamState::Opened;
    case StreamState::Draining:
        return current == StreamState::Running;
    case StreamState::Ended:
    case StreamState::Failed:
        // An opened stream that is stopped before its start ends too.
        return current == StreamState::Running || current == StreamState::Draining ||
               current == StreamState::Opened;
    case StreamState::Collected:
        return true;
    }
    return false;
}

Stream::~Stream()
{
    if (session) {
        session->endAtExit();
    }
    forget();
}

bool Stream::moveTo(StreamState next)
{
    if (!mayFollow(state_, next)) {
        return false;
    }
    state_ = next;
    return true;
}

StreamState Stream::observedState() const
{
    if (state_ != StreamState::Running && state_ != StreamState::Draining) {
        return state_;
    }
    if (fileFailed()) {
        return StreamState::Failed;
    }
    if (session && !session->looksActive()) {
        // It ended by itself; concluding tells whether in full.
        return StreamState::Ended;
    }
    return state_;
}

void Stream::release()
{
    if (concludeIfEnded()) {
        (void)session->abort();
    }
    forget();
}

void Stream::concluded(PaError outcome)
{
    session.reset();
    // No callback runs any more: the sounds still waiting or playing get
    // their final outcomes.
    if (run && run->mixer) {
        run->mixer->mixer().streamEnded();
    }
    failure = outcome;
    settleFiles();
    (void)moveTo(failure == paNoError ? StreamState::Ended : StreamState::Failed);
}

bool Stream::fileFailed() const { return (recorder && recorder->failed()) || (player && player->failed()); }

// The recorder writes what is still queued and closes its file, with the
// run's xruns and drops where the format takes text at its end; a file
// that failed is the stream's failure, unless another came first.
void Stream::settleFiles()
{
    if (recorder) {
        sonoStreamReport counts = report;
        countStream(*run, &counts);
        recorder->setClosingText(SF_STR_COMMENT, closingComment(counts));
        recorder->finish();
    }
    if (player) {
        player->finish();
    }
    if (fileFailed() && failure == paNoError) {
        failure = SONO_FILE_FAILED;
        rememberFileFailure(recorder && recorder->failed() ? recorder->failure() : player->failure());
    }
}

// What a recording's file tells at its end: the stream, its xruns and drops.
std::string Stream::closingComment(const sonoStreamReport &counts) const
{
    return recordComment + "; " + std::to_string(counts.underflows) + " output underflows, " +
           std::to_string(counts.overflows) + " input overflows, " + std::to_string(counts.dropped) +
           " frames dropped";
}

bool Stream::concludeIfEnded()
{
    if (!session) {
        return false;
    }
    if (state_ == StreamState::Opened) {
        return true; // open, waiting for its start: nothing can have ended
    }
    if (fileFailed()) {
        // A disk that failed ends the stream: what follows could not be kept.
        (void)session->abort();
        concluded(paNoError);
        return false;
    }
    PaError outcome = paNoError;
    if (session->stillRunning(&outcome)) {
        return true;
    }
    concluded(outcome);
    return false;
}

void Stream::forget()
{
    session.reset();
    recorder.reset();
    player.reset();
    untilStopped = false;
    recordComment.clear();
    run.reset();
    result.reset();
    carried.clear();
    failure = paNoError;
    report = emptyReport();
    outDevice = paNoDevice;
    inDevice = paNoDevice;
    firstOutPort = -1;
    firstInPort = -1;
    playsOnVirtualDevice = false;
    (void)moveTo(StreamState::Collected);
}

void Stream::discardEnded()
{
    discardedFrames = uncollectedFrames();
    forget();
}

// What waitBackgroundStream would have handed over: a recording's frames,
// or a block stream's unread ones. A file's recording is on disk, and a
// failed stream hands over nothing.
long long Stream::uncollectedFrames() const
{
    if (!run || failure != paNoError || recorder) {
        return 0;
    }
    sonoStreamReport counts = emptyReport();
    countStream(*run, &counts);
    if (fedByQueues(run->record)) {
        return counts.unread + static_cast<long long>(carried.frames());
    }
    return run->record.inChannels > 0 ? counts.framesMoved : 0;
}

Stream *StreamTable::find(long long handle)
{
    if (handle == SONO_IMPLICIT_STREAM) {
        return &implicit_;
    }
    const auto found = handled_.find(handle);
    return found == handled_.end() ? nullptr : found->second.get();
}

Stream *StreamTable::add(PaError *refusal)
{
    if (handled_.size() >= SONO_MAX_HANDLED_STREAMS) {
        *refusal = SONO_TOO_MANY_STREAMS;
        return nullptr;
    }
    try {
        auto made = std::make_unique<Stream>();
        made->handle = nextHandle_;
        Stream *slot = made.get();
        handled_.emplace(nextHandle_, std::move(made));
        ++nextHandle_; // never given again, also after a failed start
        return slot;
    } catch (const std::bad_alloc &) {
        *refusal = paInsufficientMemory;
        return nullptr;
    }
}

void StreamTable::remove(long long handle)
{
    if (handle != SONO_IMPLICIT_STREAM) {
        handled_.erase(handle);
    }
}

bool StreamTable::virtualDeviceTaken(const Stream &self)
{
    bool taken = false;
    forEach([&](Stream &other) {
        const StreamState state = other.observedState();
        const bool live =
            state == StreamState::Running || state == StreamState::Draining || state == StreamState::Opened;
        taken = taken || (&other != &self && live && other.playsOnVirtualDevice);
    });
    return taken;
}

StreamTable &streams()
{
    static StreamTable table;
    return table;
}

PaError startRun(Stream &stream, std::shared_ptr<DuplexRun> run, const StreamShape &shape,
                 HostBlock<double> result, const std::function<PaError()> &opened, bool startNow)
{
    std::unique_ptr<StreamSession> session;
    try {
        session = std::make_unique<StreamSession>(planFor(run, shape));
    } catch (const std::bad_alloc &) {
        return paInsufficientMemory;
    }
    bool onVirtualDevice = false;
    // The virtual device plays into one file: a second output stream there
    // would truncate it as it opens, so it is refused before it opens.
    session->setAdmission([&stream, &onVirtualDevice](const PaDeviceInfo *output) -> PaError {
        onVirtualDevice = output != nullptr && isVirtualDevice(*output);
        if (onVirtualDevice && streams().virtualDeviceTaken(stream)) {
            return SONO_VIRTUAL_DEVICE_BUSY;
        }
        return paNoError;
    });
    DuplexRun &made = *run;
    // A block run's queues are sized by a rate and channels the device has
    // taken: a rate or a width it refuses never reaches memory.
    const auto step = [&made, &opened]() -> PaError {
        if (made.queueFrames > 0 && !made.makeQueues(made.queueFrames)) {
            return paInsufficientMemory;
        }
        return opened ? opened() : paNoError;
    };
    (void)stream.moveTo(StreamState::Starting);
    const PaError code = startNow ? session->start(step) : session->open(step);
    if (code != paNoError) {
        (void)stream.moveTo(StreamState::Collected);
        return code;
    }
    describeStream(*session, *run, &stream.report);
    stream.outDevice = shape.output.used ? shape.output.device : paNoDevice;
    stream.inDevice = shape.input.used ? shape.input.device : paNoDevice;
    stream.firstOutPort = session->firstOutPort();
    stream.firstInPort = session->firstInPort();
    stream.playsOnVirtualDevice = onVirtualDevice;
    stream.session = std::move(session);
    stream.run = std::move(run);
    stream.result = std::move(result);
    (void)stream.moveTo(startNow ? StreamState::Running : StreamState::Opened);
    return paNoError;
}

PaError startOpenedStream(Stream &stream)
{
    if (stream.state() != StreamState::Opened || !stream.session) {
        return SONO_ALREADY_STARTED;
    }
    const PaError code = stream.session->startOpened();
    if (code != paNoError) {
        stream.forget();
        return code;
    }
    // The start on both clocks is the start's, not the open's.
    describeStream(*stream.session, *stream.run, &stream.report);
    (void)stream.moveTo(StreamState::Running);
    return paNoError;
}

Stream *slotForStart(long long *handle, PaError *refusal)
{
    if (handle == nullptr) {
        Stream &implicit = background();
        if (implicit.concludeIfEnded()) {
            *refusal = SONO_STREAM_BUSY;
            return nullptr;
        }
        implicit.discardEnded();
        return &implicit;
    }
    *handle = 0;
    return streams().add(refusal);
}

PaError settleStart(Stream *slot, long long *handle, PaError code)
{
    if (handle == nullptr || slot == nullptr) {
        return code;
    }
    if (code != paNoError) {
        const long long made = slot->handle;
        slot->forget();
        streams().remove(made);
        return code;
    }
    *handle = slot->handle;
    return code;
}

} // namespace sono
