// The background stream: one stream at a time that runs while the caller goes
// on. It holds the session (bracket and stream) from its start until it has
// ended, and what it recorded until it is collected or released.
#include "sonocore.h"

#include "duplex_run.hpp"
#include "end_signal.hpp"
#include "host_block.hpp"
#include "interrupt_check.hpp"
#include "queue_feed.hpp"
#include "stream_plan.hpp"
#include "stream_session.hpp"
#include "stream_timing.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace {

constexpr char kSource[] = "background_stream";
const sono::EngineDefaults kBackground{256, paClipOff, kSource};

// Everything of the one background stream; touched on the interpreter's
// thread only.
struct Background {
    std::unique_ptr<sono::StreamSession> session; // while the stream runs
    std::shared_ptr<sono::DuplexRun> run;         // from start to collection
    sono::HostBlock<double> result{nullptr, kSource};
    PaError failure = paNoError;
    sonoStreamReport report{};
    sono::CarriedFrames carried; // a block stream's frames taken by an interrupted read

    // At exit: a running stream is ended (a JACK one given up, see
    // StreamSession::endAtExit), a lost one left alone, and nothing waits
    // unbounded.
    ~Background()
    {
        if (session) {
            session->endAtExit();
        }
        forget();
    }

    void release()
    {
        if (stillRunning()) {
            (void)session->abort();
        }
        forget();
    }

    // The session once its stream is no longer running.
    void concluded(PaError outcome)
    {
        session.reset();
        failure = outcome;
    }
    // Looks at a running stream; false once there is none running.
    bool stillRunning()
    {
        if (!session) {
            return false;
        }
        PaError outcome = paNoError;
        if (session->stillRunning(&outcome)) {
            return true;
        }
        concluded(outcome);
        return false;
    }
    void forget()
    {
        session.reset();
        run.reset();
        result.reset();
        carried.clear();
        failure = paNoError;
        report = sono::emptyReport();
    }
};

Background &background()
{
    static Background state;
    return state;
}

// Starts the session of a prepared run; the run and its recording's block
// stay with `bg` once it runs.
PaError startRun(Background &bg, std::shared_ptr<sono::DuplexRun> run, const sono::StreamShape &shape,
                 sono::HostBlock<double> result)
{
    std::unique_ptr<sono::StreamSession> session;
    try {
        session = std::make_unique<sono::StreamSession>(sono::planFor(run, shape));
    } catch (const std::bad_alloc &) {
        return paInsufficientMemory;
    }
    const PaError code = session->start();
    if (code != paNoError) {
        return code;
    }
    sono::describeStream(*session, *run, &bg.report);
    bg.session = std::move(session);
    bg.run = std::move(run);
    bg.result = std::move(result);
    return paNoError;
}

PaError startIn(Background &bg, const sonoStreamSetup &setup, const sonoStreamOptions *options,
                sono::HostBlock<float> &play)
{
    std::shared_ptr<sono::DuplexRun> run;
    sono::StreamShape shape;
    const PaError refusal = sono::prepareDuplexRun(setup, options, kBackground, &run, &shape);
    if (refusal != paNoError) {
        return refusal;
    }
    run->play = play.release();
    run->ownsPlay = run->play != nullptr;
    // What the recording will need is taken now: a request too large for
    // memory fails before anything plays.
    sono::HostBlock<double> result(nullptr, kSource);
    const std::int64_t captured = static_cast<std::int64_t>(setup.frames) * run->record.inChannels;
    if (captured > 0) {
        result = sono::HostBlock<double>(sono::hostAllocArray<double>(captured, kSource, __LINE__), kSource);
        if (!result) {
            return paInsufficientMemory;
        }
    }
    return startRun(bg, std::move(run), shape, std::move(result));
}

// The block stream's frames not yet read, the carried ones first, as planar
// doubles of a new block: null without any (or without memory for them).
double *unreadFrames(Background &bg, int *frames, int *channels)
{
    sono::FrameRing *queue = bg.run->record.inQueue;
    if (queue == nullptr) {
        return nullptr;
    }
    const std::size_t count = bg.carried.frames() + queue->readable();
    const std::size_t width = queue->channels();
    if (count == 0 || count > INT32_MAX || count * width > INT32_MAX) {
        return nullptr;
    }
    sono::HostBlock<double> block(
        sono::hostAllocArray<double>(static_cast<std::int64_t>(count * width), kSource, __LINE__), kSource);
    if (!block) {
        return nullptr;
    }
    const sono::PlanarDoubles planar{block.get(), count, width};
    (void)sono::readFrames(*queue, bg.carried, planar, 0.0, [] { return paNoError; });
    *frames = static_cast<int>(count);
    *channels = static_cast<int>(width);
    return block.release();
}

// Why a block stream's side cannot be written or read now, or 0.
PaError blockSideRefusal(Background &bg, sono::FrameRing *sono::DuplexRecord::*side)
{
    if (!bg.run) {
        return SONO_NO_STREAM;
    }
    if (!sono::fedByQueues(bg.run->record)) {
        return SONO_NOT_BLOCK_STREAM;
    }
    if (bg.run->record.*side == nullptr) {
        return SONO_NO_SUCH_SIDE;
    }
    if (!bg.stillRunning()) {
        return bg.failure != paNoError ? bg.failure : SONO_STREAM_ENDED;
    }
    return paNoError;
}

// What ends a block stream's wait: the caller's interrupt, or the stream's end.
auto waitStopper(Background &bg)
{
    return [&bg]() -> PaError {
        if (sono::interruptRequested()) {
            return SONO_INTERRUPTED;
        }
        if (!bg.stillRunning()) {
            return bg.failure != paNoError ? bg.failure : SONO_STREAM_ENDED;
        }
        return paNoError;
    };
}

// The recording's first `moved` frames, planar, in the block taken at start.
double *handOver(Background &bg, int moved, int *frames, int *channels)
{
    const int width = bg.run->record.inChannels;
    if (width == 0 || moved == 0) {
        return nullptr;
    }
    const auto stride = static_cast<std::size_t>(bg.run->record.frames);
    const auto rows = static_cast<std::size_t>(moved);
    double *block = bg.result.get();
    for (std::size_t j = 0; j < static_cast<std::size_t>(width); ++j) {
        std::copy_n(bg.run->capture + j * stride, rows, block + j * rows);
    }
    *frames = moved;
    *channels = width;
    return bg.result.release();
}

// A block stream's end in a wait: its output queue plays out, then the
// stream ends by itself, while what it records meanwhile is taken from its
// input queue, which nobody reads during the wait and which would drop.
PaError playOut(Background &bg)
{
    sono::DuplexRecord &record = bg.run->record;
    __atomic_store_n(&record.draining, 1, __ATOMIC_RELEASE);
    PaError outcome = paNoError;
    while (bg.session->stillRunning(&outcome)) {
        if (sono::interruptRequested()) {
            (void)bg.session->abort();
            return SONO_INTERRUPTED;
        }
        if (record.inQueue != nullptr) {
            bg.carried.takeAll(*record.inQueue);
        }
        bg.run->end.waitFor(sono::streamTiming().lookMilliseconds);
    }
    return outcome;
}

} // namespace

int startBackgroundStreamWithOptions(const sonoStreamSetup *setup, const sonoStreamOptions *options)
{
    if (setup == nullptr) {
        return paBadBufferPtr;
    }
    sono::HostBlock<float> play(setup->playSamples, kSource);
    Background &bg = background();
    if (bg.stillRunning()) {
        return SONO_STREAM_BUSY;
    }
    bg.forget();
    return startIn(bg, *setup, options, play);
}

int startBackgroundStream(const sonoStreamSetup *setup)
{
    return startBackgroundStreamWithOptions(setup, nullptr);
}

int getBackgroundStreamReport(int *active, sonoStreamReport *report)
{
    Background &bg = background();
    *active = bg.stillRunning() ? 1 : 0;
    *report = bg.report;
    if (bg.run) {
        sono::countStream(*bg.run, report);
        report->unread += static_cast<long long>(bg.carried.frames());
        const bool endless = report->loop != 0 || (report->blockStream != 0 && report->outChannels == 0);
        report->untilStopped = *active != 0 && endless ? 1 : 0;
    }
    return bg.failure;
}

int openBlockStream(const sonoBlockStreamSetup *setup, const sonoStreamOptions *options)
{
    if (setup == nullptr) {
        return paBadBufferPtr;
    }
    Background &bg = background();
    if (bg.stillRunning()) {
        return SONO_STREAM_BUSY;
    }
    bg.forget();
    std::shared_ptr<sono::DuplexRun> run;
    sono::StreamShape shape;
    const PaError refusal = sono::prepareBlockRun(*setup, options, kBackground, &run, &shape);
    if (refusal != paNoError) {
        return refusal;
    }
    return startRun(bg, std::move(run), shape, sono::HostBlock<double>(nullptr, kSource));
}

int writeBlockStream(const double *samples, int frames, int channels, int *written)
{
    *written = 0;
    Background &bg = background();
    const PaError refusal = blockSideRefusal(bg, &sono::DuplexRecord::outQueue);
    if (refusal != paNoError) {
        return refusal;
    }
    if (frames == 0) {
        return paNoError;
    }
    sono::FrameRing &queue = *bg.run->record.outQueue;
    if (channels != static_cast<int>(queue.channels())) {
        return paInvalidChannelCount;
    }
    if (frames < 0 || samples == nullptr) {
        return paBadBufferPtr;
    }
    std::size_t done = 0;
    const sono::PlanarDoubles block{const_cast<double *>(samples), static_cast<std::size_t>(frames),
                                    static_cast<std::size_t>(channels)};
    const PaError code = sono::writeFrames(queue, block, bg.report.sampleRate, waitStopper(bg), &done);
    *written = static_cast<int>(done);
    return code;
}

int readBlockStream(int frames, sonoRecordingDestination destination, void *context, int *read)
{
    *read = 0;
    Background &bg = background();
    const PaError refusal = blockSideRefusal(bg, &sono::DuplexRecord::inQueue);
    if (refusal != paNoError) {
        return refusal;
    }
    sono::FrameRing &queue = *bg.run->record.inQueue;
    const std::size_t width = queue.channels();
    const std::size_t count =
        frames >= 0 ? static_cast<std::size_t>(frames) : bg.carried.frames() + queue.readable();
    if (count > INT32_MAX || count * width > INT32_MAX) {
        return paInsufficientMemory;
    }
    if (count == 0) {
        return paNoError;
    }
    double *block = destination(context, static_cast<int>(count), static_cast<int>(width));
    if (block == nullptr) {
        return paInsufficientMemory;
    }
    const sono::PlanarDoubles planar{block, count, width};
    const PaError code = sono::readFrames(queue, bg.carried, planar, bg.report.sampleRate, waitStopper(bg));
    if (code == paNoError) {
        *read = static_cast<int>(count);
    }
    return code;
}

int getBackgroundStreamStatus(int *active, int *frames)
{
    sonoStreamReport report{};
    const int code = getBackgroundStreamReport(active, &report);
    *frames = report.frames;
    return code;
}

int stopBackgroundStream(void)
{
    Background &bg = background();
    if (!bg.stillRunning()) {
        return paNoError;
    }
    const PaError code = bg.session->abort();
    bg.concluded(code);
    return code;
}

double *waitBackgroundStream(int *frames, int *channels, sonoStreamReport *report, int *error)
{
    *frames = 0;
    *channels = 0;
    *error = paNoError;
    *report = sono::emptyReport();
    Background &bg = background();
    if (!bg.run) {
        return nullptr;
    }
    if (bg.session) {
        const PaError outcome = sono::fedByQueues(bg.run->record) ? playOut(bg) : bg.session->runToEnd();
        if (outcome == SONO_INTERRUPTED) {
            bg.forget();
            *error = SONO_INTERRUPTED;
            return nullptr;
        }
        bg.concluded(outcome);
    }
    *report = bg.report;
    sono::countStream(*bg.run, report);
    report->unread += static_cast<long long>(bg.carried.frames());
    *error = bg.failure;
    double *block = nullptr;
    if (*error == paNoError) {
        if (!sono::fedByQueues(bg.run->record)) {
            block = handOver(bg, report->frames, frames, channels);
        } else if (report->unread > 0) {
            block = unreadFrames(bg, frames, channels);
            if (block == nullptr) {
                *error = paInsufficientMemory; // the frames are there: none is dropped unsaid
            }
        }
    }
    bg.forget();
    return block;
}

void releaseBackgroundStream(void) { background().release(); }
