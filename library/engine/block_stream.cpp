// The block stream of pa_open: the background stream on queues that
// writeBlockStream fills and readBlockStream empties while it runs.
#include "sonocore.h"

#include "stream_table.hpp"
#include "interrupt_check.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Why a block stream's side cannot be written or read now, or 0.
PaError blockSideRefusal(sono::Stream *found, sono::FrameRing *sono::DuplexRecord::*side)
{
    if (found == nullptr) {
        return SONO_UNKNOWN_STREAM;
    }
    sono::Stream &bg = *found;
    if (!bg.run) {
        return SONO_NO_STREAM;
    }
    // A file stream's queues are its file threads': only a recording's
    // latest frames may be looked at.
    const bool fileStream = bg.player || bg.recorder;
    if (!sono::fedByQueues(bg.run->record) ||
        (fileStream && (side == &sono::DuplexRecord::outQueue || !bg.recorder))) {
        return SONO_NOT_BLOCK_STREAM;
    }
    if (bg.run->record.*side == nullptr) {
        return SONO_NO_SUCH_SIDE;
    }
    if (!bg.concludeIfEnded()) {
        return bg.failure != paNoError ? bg.failure : SONO_STREAM_ENDED;
    }
    return paNoError;
}

// A file recording's newest frames, copied for a look (a level meter):
// `frames` of them (all that are kept when negative, or fewer).
PaError copyLatest(const sono::FileRecorder &recorder, int frames, sonoRecordingDestination destination,
                   void *context, int *read)
{
    std::vector<float> latest;
    try {
        // A negative count becomes the largest size, which asks for all that is kept.
        latest = recorder.latest(frames >= 0 ? static_cast<std::size_t>(frames)
                                             : std::numeric_limits<std::size_t>::max());
    } catch (const std::bad_alloc &) {
        return paInsufficientMemory;
    }
    const std::size_t width = static_cast<std::size_t>(recorder.width());
    const std::size_t count = latest.size() / width;
    // With nothing recorded yet the destination is not called, and *read keeps the 0 its caller
    // set.
    if (count == 0) {
        return paNoError;
    }
    double *block = destination(context, static_cast<int>(count), static_cast<int>(width));
    if (block == nullptr) {
        return paInsufficientMemory;
    }
    // From interleaved to planar: with 3 frames of 2 channels, frame 1 of channel 1 moves from
    // latest[3] to block[4].
    for (std::size_t f = 0; f < count; ++f) {
        for (std::size_t k = 0; k < width; ++k) {
            block[k * count + f] = static_cast<double>(latest[f * width + k]);
        }
    }
    *read = static_cast<int>(count);
    return paNoError;
}

// What ends a block stream's wait: the caller's interrupt, or the stream's end.
auto waitStopper(sono::Stream &bg)
{
    return [&bg]() -> PaError {
        if (sono::interruptRequested()) {
            return SONO_INTERRUPTED;
        }
        if (!bg.concludeIfEnded()) {
            return bg.failure != paNoError ? bg.failure : SONO_STREAM_ENDED;
        }
        return paNoError;
    };
}

// The frames a read can hand over at once: those carried, then the queue's.
std::size_t availableFrames(sono::Stream &bg, const sono::FrameRing &queue)
{
    return bg.carried.frames() + queue.readable();
}

// Waits until `count` frames can be handed over, or until the stream has
// ended (then what is left is). Meanwhile a queue more than half full is
// taken into the carried frames, so that a read longer than the queue loses
// nothing; an interrupt or a failure leaves every frame for the next read.
PaError waitForFrames(sono::Stream &bg, sono::FrameRing &queue, std::size_t count)
{
    const auto stop = waitStopper(bg);
    for (std::size_t have = availableFrames(bg, queue); have < count; have = availableFrames(bg, queue)) {
        const PaError code = stop();
        if (code == SONO_STREAM_ENDED) {
            return paNoError;
        }
        if (code != paNoError) {
            return code;
        }
        if (queue.readable() > queue.capacity() / 2) {
            bg.carried.takeAll(queue);
        }
        std::this_thread::sleep_for(sono::pauseFor(count - have, bg.report.sampleRate));
    }
    return paNoError;
}

} // namespace

int openBlockStreamWithHandle(const sonoBlockStreamSetup *setup, const sonoStreamOptions *options,
                              long long *handle)
{
    if (setup == nullptr) {
        return paBadBufferPtr;
    }
    PaError refusal = paNoError;
    sono::Stream *slot = sono::slotForStart(handle, &refusal);
    if (slot == nullptr) {
        return refusal;
    }
    std::shared_ptr<sono::DuplexRun> run;
    sono::StreamShape shape;
    PaError code =
        sono::prepareBlockRun(*setup, options, sono::backgroundDefaults(setup->outChannels), &run, &shape);
    if (code == paNoError) {
        slot->kind = SONO_KIND_BLOCK;
        sono::DuplexRun &made = *run;
        // The mixer is sized by the rate and the channels the device took.
        const auto addMixer = [&made, &shape]() -> PaError {
            if (made.record.outChannels == 0) {
                return paNoError;
            }
            made.mixer =
                sono::makeStreamMixer(made.record.outStreamChannels, shape.sampleRate, shape.framesPerBuffer)
                    .release();
            made.record.mixer = made.mixer;
            return made.mixer ? paNoError : paInsufficientMemory;
        };
        code = sono::startRun(*slot, std::move(run), shape,
                              sono::HostBlock<double>(nullptr, sono::kBackgroundSource), addMixer,
                              setup->startPaused == 0);
    }
    return sono::settleStart(slot, handle, code);
}

int openBlockStream(const sonoBlockStreamSetup *setup, const sonoStreamOptions *options)
{
    return openBlockStreamWithHandle(setup, options, nullptr);
}

int writeBlockStreamByHandle(long long handle, const double *samples, int frames, int channels, int *written)
{
    *written = 0;
    sono::Stream *found = sono::streams().find(handle);
    const PaError refusal = blockSideRefusal(found, &sono::DuplexRecord::outQueue);
    if (refusal != paNoError) {
        return refusal;
    }
    sono::Stream &bg = *found;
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

int readBlockStreamByHandle(long long handle, int frames, sonoRecordingDestination destination, void *context,
                            int *read)
{
    *read = 0;
    sono::Stream *found = sono::streams().find(handle);
    const PaError refusal = blockSideRefusal(found, &sono::DuplexRecord::inQueue);
    // A stream that ended by itself or by a stop still holds what it
    // recorded: a read hands over what is left, and nothing once it is empty.
    const bool ended = refusal == SONO_STREAM_ENDED;
    if (refusal != paNoError && !ended) {
        return refusal;
    }
    sono::Stream &bg = *found;
    if (bg.recorder) {
        return ended ? paNoError : copyLatest(*bg.recorder, frames, destination, context, read);
    }
    sono::FrameRing &queue = *bg.run->record.inQueue;
    const std::size_t width = queue.channels();
    std::size_t count = frames >= 0 ? static_cast<std::size_t>(frames) : availableFrames(bg, queue);
    if (count > INT32_MAX || count * width > INT32_MAX) {
        return paInsufficientMemory;
    }
    if (!ended && frames >= 0) {
        const PaError code = waitForFrames(bg, queue, count);
        if (code != paNoError) {
            return code;
        }
    }
    count = std::min(count, availableFrames(bg, queue));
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

int writeBlockStream(const double *samples, int frames, int channels, int *written)
{
    return writeBlockStreamByHandle(SONO_IMPLICIT_STREAM, samples, frames, channels, written);
}

int readBlockStream(int frames, sonoRecordingDestination destination, void *context, int *read)
{
    return readBlockStreamByHandle(SONO_IMPLICIT_STREAM, frames, destination, context, read);
}
