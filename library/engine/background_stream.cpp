// The background stream: one stream at a time that runs while the caller goes
// on. It holds the session (bracket and stream) from its start until it has
// ended, and what it recorded until it is collected or released.
#include "sonocore.h"

#include "duplex_run.hpp"
#include "end_signal.hpp"
#include "file_failure.hpp"
#include "file_workers.hpp"
#include "host_block.hpp"
#include "interrupt_check.hpp"
#include "queue_feed.hpp"
#include "stream_files.hpp"
#include "stream_plan.hpp"
#include "stream_session.hpp"
#include "stream_timing.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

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
    // A file stream's threads; they use the run's queues, so they end first.
    std::unique_ptr<sono::FileRecorder> recorder;
    std::unique_ptr<sono::FilePlayer> player;
    bool untilStopped = false; // a file stream that runs until stopped
    std::string recordComment; // what the recording's file tells of the stream

    // What a recording's file tells at its end: the stream, its xruns and drops.
    std::string closingComment(const sonoStreamReport &counts) const
    {
        return recordComment + "; " + std::to_string(counts.underflows) + " output underflows, " +
               std::to_string(counts.overflows) + " input overflows, " + std::to_string(counts.dropped) +
               " frames dropped";
    }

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

    // The session once its stream is no longer running; a file stream's
    // files are then completed and closed.
    void concluded(PaError outcome)
    {
        session.reset();
        failure = outcome;
        settleFiles();
    }
    bool fileFailed() const { return (recorder && recorder->failed()) || (player && player->failed()); }
    // The recorder writes what is still queued and closes its file, with
    // the run's xruns and drops where the format takes text at its end; a
    // file that failed is the stream's failure, unless another came first.
    void settleFiles()
    {
        if (recorder) {
            sonoStreamReport counts = report;
            sono::countStream(*run, &counts);
            recorder->setClosingText(SF_STR_COMMENT, closingComment(counts));
            recorder->finish();
        }
        if (player) {
            player->finish();
        }
        if (fileFailed() && failure == paNoError) {
            failure = SONO_FILE_FAILED;
            sono::rememberFileFailure(recorder && recorder->failed() ? recorder->failure()
                                                                     : player->failure());
        }
    }
    // Looks at a running stream; false once there is none running.
    bool stillRunning()
    {
        if (!session) {
            return false;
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
    void forget()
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
    if (!bg.stillRunning()) {
        return bg.failure != paNoError ? bg.failure : SONO_STREAM_ENDED;
    }
    return paNoError;
}

// A file recording's newest frames, copied for a look (a level meter):
// `frames` of them (all that are kept when negative, or fewer).
PaError copyLatest(const sono::FileRecorder &recorder, int frames, sonoRecordingDestination destination,
                   void *context, int *read)
{
    const std::vector<float> latest = recorder.latest(frames >= 0 ? static_cast<std::size_t>(frames)
                                                                  : std::numeric_limits<std::size_t>::max());
    const std::size_t width = static_cast<std::size_t>(recorder.width());
    const std::size_t count = latest.size() / width;
    if (count == 0) {
        return paNoError;
    }
    double *block = destination(context, static_cast<int>(count), static_cast<int>(width));
    if (block == nullptr) {
        return paInsufficientMemory;
    }
    for (std::size_t f = 0; f < count; ++f) {
        for (std::size_t k = 0; k < width; ++k) {
            block[k * count + f] = static_cast<double>(latest[f * width + k]);
        }
    }
    *read = static_cast<int>(count);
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
// stream ends by itself (a file's play: at the file's end), while what it
// records meanwhile is taken from its input queue, which nobody reads during
// the wait and which would drop (a file's recorder takes it itself). Once it
// has ended, the stream has concluded.
PaError waitForEnd(Background &bg)
{
    sono::DuplexRecord &record = bg.run->record;
    if (!bg.player) {
        __atomic_store_n(&record.draining, 1, __ATOMIC_RELEASE);
    }
    while (bg.stillRunning()) {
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
        const bool endless = report->loop != 0 || bg.untilStopped ||
                             (report->blockStream != 0 && report->outChannels == 0 && !bg.recorder);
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
    if (bg.recorder) {
        return copyLatest(*bg.recorder, frames, destination, context, read);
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
        const bool queued = sono::fedByQueues(bg.run->record);
        const PaError outcome = queued ? waitForEnd(bg) : bg.session->runToEnd();
        if (outcome == SONO_INTERRUPTED) {
            bg.forget();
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

int startFileStream(const sonoFileStreamSetup *setup, const sonoStreamOptions *options, char **message)
{
    if (message != nullptr) {
        *message = nullptr;
    }
    if (setup == nullptr || (setup->playPath == nullptr && setup->recordPath == nullptr)) {
        return paBadBufferPtr;
    }
    const bool loop = options != nullptr && options->loop != 0;
    if (loop && (setup->recordPath != nullptr || setup->playPath == nullptr)) {
        return paInvalidFlag;
    }
    if (setup->recordPath != nullptr && setup->inChannels < 1) {
        return paInvalidChannelCount;
    }
    Background &bg = background();
    if (bg.stillRunning()) {
        return SONO_STREAM_BUSY;
    }
    bg.forget();
    const auto refuse = [message](const std::string &text) {
        if (message != nullptr) {
            *message = static_cast<char *>(MyHeapAlloc(text.size() + 1, kSource, __LINE__));
            if (*message != nullptr) {
                std::memcpy(*message, text.c_str(), text.size() + 1);
            }
        }
        return SONO_FILE_FAILED;
    };
    sono::StreamFiles files;
    std::string failure;
    if (!sono::openStreamFiles(*setup, &files, &failure)) {
        return refuse(failure);
    }
    sonoBlockStreamSetup sides{};
    sides.outChannels = files.play ? files.play->info().channels : 0;
    sides.outDevice = setup->outDevice;
    sides.inChannels = files.record ? setup->inChannels : 0;
    sides.inDevice = setup->inDevice;
    sides.sampleRate = files.rate(*setup);
    sides.queueSeconds = setup->queueSeconds > 0.0 ? setup->queueSeconds : 2.0;
    // The loop is the reader's: the block stream itself only plays its queue.
    sonoStreamOptions shaped =
        options != nullptr
            ? *options
            : sonoStreamOptions{nullptr, nullptr, SONO_LATENCY_LOW, 0.0, SONO_BLOCK_SIZE_DEFAULT, 0};
    shaped.loop = 0;
    std::shared_ptr<sono::DuplexRun> run;
    sono::StreamShape shape;
    PaError code = sono::prepareBlockRun(sides, &shaped, kBackground, &run, &shape);
    if (code != paNoError) {
        return code;
    }
    sono::DuplexRecord &record = run->record;
    if (files.play && files.record) {
        record.queueLimit =
            static_cast<std::int64_t>(files.play->info().frames) + std::max(setup->tailFrames, 0LL);
    } else if (files.record) {
        record.queueLimit = std::max(setup->frames, 0LL);
    }
    std::unique_ptr<sono::FilePlayer> player;
    std::unique_ptr<sono::FileRecorder> recorder;
    try {
        if (files.play) {
            // Without a recording, the play ends at its file's end.
            player =
                std::make_unique<sono::FilePlayer>(std::move(files.play), files.playPath, *record.outQueue,
                                                   loop, files.record ? nullptr : &record.draining);
            player->prefill();
        }
        if (files.record) {
            recorder = std::make_unique<sono::FileRecorder>(std::move(files.record), files.recordPath,
                                                            *record.inQueue,
                                                            static_cast<std::size_t>(sides.sampleRate));
        }
    } catch (const std::bad_alloc &) {
        return paInsufficientMemory;
    }
    code = startRun(bg, run, shape, sono::HostBlock<double>(nullptr, kSource));
    if (code == paInvalidSampleRate && player) {
        return refuse(sono::fileMessage(player->path(), "the device refuses the file's rate of " +
                                                            std::to_string(sides.sampleRate) + " Hz"));
    }
    if (code != paNoError) {
        return code;
    }
    files.keepRecording = true;
    if (recorder) {
        // Written before the first frame: FLAC and Ogg take their comments only then.
        bg.recordComment = std::string("device ") + (setup->device != nullptr ? setup->device : "") + " (" +
                           bg.report.hostApi + "), input latency " + std::to_string(bg.report.inputLatency) +
                           " s";
        recorder->file().setText(SF_STR_SOFTWARE, std::string("sono ") + SONO_VERSION_TEXT);
        recorder->file().setText(SF_STR_COMMENT, bg.recordComment);
    }
    bg.untilStopped = loop || (recorder && !player && record.queueLimit == 0);
    if ((player && !player->start()) || (recorder && !recorder->start())) {
        bg.release();
        return paInsufficientMemory;
    }
    bg.player = std::move(player);
    bg.recorder = std::move(recorder);
    return paNoError;
}

void releaseBackgroundStream(void) { background().release(); }
