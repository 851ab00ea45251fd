// The background stream over matrices (pa_play, pa_record, pa_playrec), and
// what every background stream shares: its report, its stop, the wait for
// its end and the hand-over of what it left.
#include "sonocore.h"

#include "stream_table.hpp"
#include "interrupt_check.hpp"
#include "stream_plan.hpp"
#include "stream_timing.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

namespace {

PaError startIn(sono::Stream &bg, const sonoStreamSetup &setup, const sonoStreamOptions *options,
                sono::HostBlock<float> &play)
{
    std::shared_ptr<sono::DuplexRun> run;
    sono::StreamShape shape;
    const PaError refusal =
        sono::prepareDuplexRun(setup, options, sono::backgroundDefaults(setup.outChannels), &run, &shape);
    if (refusal != paNoError) {
        return refusal;
    }
    run->play = play.release();
    run->ownsPlay = run->play != nullptr;
    // What the recording will need is taken now: a request too large for
    // memory fails before anything plays.
    sono::HostBlock<double> result(nullptr, sono::kBackgroundSource);
    const std::int64_t captured = static_cast<std::int64_t>(setup.frames) * run->record.inChannels;
    if (captured > 0) {
        result =
            sono::HostBlock<double>(sono::hostAllocArray<double>(captured, sono::kBackgroundSource, __LINE__),
                                    sono::kBackgroundSource);
        if (!result) {
            return paInsufficientMemory;
        }
    }
    bg.kind = setup.outChannels == 0  ? SONO_KIND_RECORD
              : setup.inChannels == 0 ? SONO_KIND_PLAY
                                      : SONO_KIND_PLAYRECORD;
    return sono::startRun(bg, std::move(run), shape, std::move(result));
}

// The block stream's frames not yet read, the carried ones first, as planar
// doubles of a new block: null without any (or without memory for them).
double *unreadFrames(sono::Stream &bg, int *frames, int *channels)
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
    sono::HostBlock<double> block(sono::hostAllocArray<double>(static_cast<std::int64_t>(count * width),
                                                               sono::kBackgroundSource, __LINE__),
                                  sono::kBackgroundSource);
    if (!block) {
        return nullptr;
    }
    const sono::PlanarDoubles planar{block.get(), count, width};
    (void)sono::readFrames(*queue, bg.carried, planar, 0.0, [] { return paNoError; });
    *frames = static_cast<int>(count);
    *channels = static_cast<int>(width);
    return block.release();
}

// The recording's first `moved` frames, planar, in the block taken at start.
double *handOver(sono::Stream &bg, int moved, int *frames, int *channels)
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
// stream ends by itself (a file's play: at the file's end), while what it
// records meanwhile is taken from its input queue, which nobody reads during
// the wait and which would drop (a file's recorder takes it itself). Once it
// has ended, the stream has concluded.
PaError waitForEnd(sono::Stream &bg)
{
    sono::DuplexRecord &record = bg.run->record;
    // The sounds scheduled before the wait play first: the queue's end
    // alone would end the stream under them.
    if (bg.run->mixer) {
        sono::Mixer &mixer = bg.run->mixer->mixer();
        const std::int64_t last = mixer.lastId();
        while (!mixer.playedAllUpTo(last) && bg.concludeIfEnded()) {
            if (sono::interruptRequested()) {
                (void)bg.session->abort();
                return SONO_INTERRUPTED;
            }
            if (record.inQueue != nullptr) {
                bg.carried.takeAll(*record.inQueue);
            }
            bg.run->end.waitFor(sono::streamTiming().lookMilliseconds);
        }
    }
    if (!bg.player) {
        __atomic_store_n(&record.draining, 1, __ATOMIC_RELEASE);
        (void)bg.moveTo(sono::StreamState::Draining);
    }
    while (bg.concludeIfEnded()) {
        if (sono::interruptRequested()) {
            (void)bg.session->abort();
            return SONO_INTERRUPTED;
        }
        if (record.inQueue != nullptr && !bg.recorder) {
            bg.carried.takeAll(*record.inQueue);
        }
        bg.run->end.waitFor(sono::streamTiming().lookMilliseconds);
    }
    return bg.failure;
}

} // namespace

int startStreamWithHandle(const sonoStreamSetup *setup, const sonoStreamOptions *options, long long *handle)
{
    if (setup == nullptr) {
        return paBadBufferPtr;
    }
    sono::HostBlock<float> play(setup->playSamples, sono::kBackgroundSource);
    PaError refusal = paNoError;
    sono::Stream *slot = sono::slotForStart(handle, &refusal);
    if (slot == nullptr) {
        return refusal;
    }
    return sono::settleStart(slot, handle, startIn(*slot, *setup, options, play));
}

int startBackgroundStreamWithOptions(const sonoStreamSetup *setup, const sonoStreamOptions *options)
{
    return startStreamWithHandle(setup, options, nullptr);
}

int startBackgroundStream(const sonoStreamSetup *setup)
{
    return startBackgroundStreamWithOptions(setup, nullptr);
}

int getStreamReportByHandle(long long handle, int *active, sonoStreamReport *report)
{
    sono::Stream *found = sono::streams().find(handle);
    if (found == nullptr) {
        *active = 0;
        *report = sono::emptyReport();
        return SONO_UNKNOWN_STREAM;
    }
    sono::Stream &bg = *found;
    // A stream opened and not yet started is there, but does not run.
    const bool alive = bg.concludeIfEnded();
    *active = alive && bg.state() != sono::StreamState::Opened ? 1 : 0;
    *report = bg.report;
    if (bg.run) {
        sono::countStream(*bg.run, report);
        report->unread += static_cast<long long>(bg.carried.frames());
        if (bg.player && bg.player->loops()) {
            report->loop = 1;
            report->passes = bg.player->passes();
        }
        const bool endless = report->loop != 0 || bg.untilStopped ||
                             (report->blockStream != 0 && report->outChannels == 0 && !bg.recorder);
        report->untilStopped = *active != 0 && endless ? 1 : 0;
    }
    return bg.failure;
}

int getBackgroundStreamReport(int *active, sonoStreamReport *report)
{
    return getStreamReportByHandle(SONO_IMPLICIT_STREAM, active, report);
}

int getBackgroundStreamStatus(int *active, int *frames)
{
    sonoStreamReport report{};
    const int code = getBackgroundStreamReport(active, &report);
    *frames = report.frames;
    return code;
}

int stopStreamByHandle(long long handle)
{
    sono::Stream *found = sono::streams().find(handle);
    if (found == nullptr) {
        return SONO_UNKNOWN_STREAM;
    }
    sono::Stream &bg = *found;
    if (!bg.concludeIfEnded()) {
        return paNoError;
    }
    if (bg.run && bg.run->mixer) {
        // The playing sounds end Cut, those not started NeverReached.
        (void)bg.run->mixer->mixer().stop();
    }
    const PaError code = bg.session->abort();
    bg.concluded(code);
    return code;
}

int stopBackgroundStream(void) { return stopStreamByHandle(SONO_IMPLICIT_STREAM); }

int stopAllStreams(void)
{
    PaError first = paNoError;
    sono::streams().forEach([&first](sono::Stream &stream) {
        const PaError code = stopStreamByHandle(stream.handle);
        first = first != paNoError ? first : code;
    });
    return first;
}

namespace {

// A handled stream is collected by its wait; the implicit one stays in place.
void collect(sono::Stream &bg)
{
    const long long handle = bg.handle;
    bg.forget();
    sono::streams().remove(handle);
}

} // namespace

double *waitStreamByHandle(long long handle, int *frames, int *channels, sonoStreamReport *report, int *error)
{
    *frames = 0;
    *channels = 0;
    *error = paNoError;
    *report = sono::emptyReport();
    sono::Stream *found = sono::streams().find(handle);
    if (found == nullptr) {
        *error = SONO_UNKNOWN_STREAM;
        return nullptr;
    }
    sono::Stream &bg = *found;
    if (!bg.run) {
        return nullptr;
    }
    if (bg.state() == sono::StreamState::Opened) {
        *error = SONO_NOT_STARTED; // it would wait for a start that no call can make meanwhile
        return nullptr;
    }
    if (bg.session) {
        const bool queued = sono::fedByQueues(bg.run->record);
        const PaError outcome = queued ? waitForEnd(bg) : bg.session->runToEnd();
        if (outcome == SONO_INTERRUPTED) {
            collect(bg);
            *error = SONO_INTERRUPTED;
            return nullptr;
        }
        if (!queued) {
            bg.concluded(outcome);
        }
    }
    *report = bg.report;
    sono::countStream(*bg.run, report);
    report->unread += static_cast<long long>(bg.carried.frames());
    if (bg.player && bg.player->loops()) {
        report->loop = 1;
        report->passes = bg.player->passes();
    }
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
    collect(bg);
    return block;
}

double *waitBackgroundStream(int *frames, int *channels, sonoStreamReport *report, int *error)
{
    return waitStreamByHandle(SONO_IMPLICIT_STREAM, frames, channels, report, error);
}

void releaseBackgroundStream(void) { sono::background().release(); }

long long takeDiscardedFrames(void)
{
    sono::Stream &bg = sono::background();
    const long long frames = bg.discardedFrames;
    bg.discardedFrames = 0;
    return frames;
}
