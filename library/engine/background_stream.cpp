// The background stream: one stream at a time that runs while the caller goes
// on. It holds the session (bracket and stream) from its start until it has
// ended, and what it recorded until it is collected or released.
#include "sonocore.h"

#include "duplex_callback.hpp"
#include "end_signal.hpp"
#include "host_block.hpp"
#include "stream_plan.hpp"
#include "stream_session.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace {

constexpr char kSource[] = "background_stream";
const sono::StreamShape kBackground{{}, {}, 0.0, 256, paClipOff, sono::duplexCallback};

// The callback's record first, so that PortAudio's user-data pointer to it is
// also a pointer to the whole run; then everything the callback touches.
struct BackgroundRun {
    sono::DuplexRecord record;
    sono::EndSignal end;
    float *play = nullptr;
    float *capture = nullptr;

    BackgroundRun() = default;
    ~BackgroundRun()
    {
        if (play != nullptr) {
            MyHeapFree(play, kSource, __LINE__);
        }
        if (capture != nullptr) {
            MyHeapFree(capture, kSource, __LINE__);
        }
    }
    BackgroundRun(const BackgroundRun &) = delete;
    BackgroundRun &operator=(const BackgroundRun &) = delete;
};

// Everything of the one background stream; touched on the interpreter's
// thread only.
struct Background {
    std::unique_ptr<sono::StreamSession> session; // while the stream runs
    std::shared_ptr<BackgroundRun> run;           // from start to collection
    sono::HostBlock<double> result{nullptr, kSource};
    PaError failure = paNoError;
    sonoStreamReport report{};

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
        failure = paNoError;
        report = sonoStreamReport{};
        report.firstXrun = -1;
    }
};

Background &background()
{
    static Background state;
    return state;
}

bool fitsIn32Bits(std::int64_t product) { return product <= INT32_MAX; }

void describeStream(const sono::StreamSession &session, sonoStreamReport *report)
{
    *report = sonoStreamReport{};
    report->firstXrun = -1;
    if (const PaStreamInfo *info = Pa_GetStreamInfo(session.stream())) {
        report->inputLatency = info->inputLatency;
        report->outputLatency = info->outputLatency;
        report->sampleRate = info->sampleRate;
    }
    if (const PaHostApiInfo *api = Pa_GetHostApiInfo(session.hostApi())) {
        if (api->name != nullptr) {
            std::strncpy(report->hostApi, api->name, sizeof report->hostApi - 1);
        }
    }
}

PaError startIn(Background &bg, const sonoStreamSetup &setup, sono::HostBlock<float> &play)
{
    if (setup.frames < 1 || (setup.outChannels != 0 && play.get() == nullptr)) {
        return paBadBufferPtr;
    }
    if (setup.outChannels == 0 && setup.inChannels == 0) {
        return paInvalidChannelCount;
    }
    const std::int64_t captured = static_cast<std::int64_t>(setup.frames) * std::max(setup.inChannels, 0);
    const std::int64_t played = static_cast<std::int64_t>(setup.frames) * std::max(setup.outChannels, 0);
    if (!fitsIn32Bits(captured) || !fitsIn32Bits(played)) {
        return paInsufficientMemory;
    }
    const std::shared_ptr<BackgroundRun> run = sono::newStreamRecord<BackgroundRun>();
    if (!run) {
        return paInsufficientMemory;
    }
    run->play = play.release();
    // What the recording will need is taken now: a request too large for
    // memory fails before anything plays.
    sono::HostBlock<double> result(nullptr, kSource);
    if (captured > 0) {
        run->capture = sono::hostAllocArray<float>(captured, kSource, __LINE__);
        result = sono::HostBlock<double>(sono::hostAllocArray<double>(captured, kSource, __LINE__), kSource);
        if (run->capture == nullptr || !result) {
            return paInsufficientMemory;
        }
        std::fill_n(run->capture, captured, 0.0f);
    }
    run->record.play = run->play;
    run->record.capture = run->capture;
    run->record.outChannels = std::max(setup.outChannels, 0);
    run->record.inChannels = std::max(setup.inChannels, 0);
    run->record.frames = setup.frames;

    sono::StreamShape shape = kBackground;
    shape.input = {setup.inChannels != 0, setup.inDevice, setup.inChannels};
    shape.output = {setup.outChannels != 0, setup.outDevice, setup.outChannels};
    shape.sampleRate = static_cast<double>(setup.sampleRate);
    sono::StreamPlan plan = sono::planFor(run, shape);
    std::unique_ptr<sono::StreamSession> session;
    try {
        session = std::make_unique<sono::StreamSession>(std::move(plan));
    } catch (const std::bad_alloc &) {
        return paInsufficientMemory;
    }
    const PaError code = session->start();
    if (code != paNoError) {
        return code;
    }
    describeStream(*session, &bg.report);
    bg.session = std::move(session);
    bg.run = std::move(run);
    bg.result = std::move(result);
    return paNoError;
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

} // namespace

int startBackgroundStream(const sonoStreamSetup *setup)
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
    return startIn(bg, *setup, play);
}

int getBackgroundStreamStatus(int *active, int *frames)
{
    Background &bg = background();
    *active = bg.stillRunning() ? 1 : 0;
    *frames = bg.run ? sono::framesMoved(bg.run->record) : 0;
    return bg.failure;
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
    *report = sonoStreamReport{};
    report->firstXrun = -1;
    Background &bg = background();
    if (!bg.run) {
        return nullptr;
    }
    if (bg.session) {
        const PaError outcome = bg.session->runToEnd();
        if (outcome == SONO_INTERRUPTED) {
            bg.forget();
            *error = SONO_INTERRUPTED;
            return nullptr;
        }
        bg.concluded(outcome);
    }
    const sono::DuplexRecord &record = bg.run->record;
    *report = bg.report;
    report->frames = sono::framesMoved(record);
    report->underflows = __atomic_load_n(&record.underflows, __ATOMIC_ACQUIRE);
    report->overflows = __atomic_load_n(&record.overflows, __ATOMIC_ACQUIRE);
    report->firstXrun = __atomic_load_n(&record.firstXrun, __ATOMIC_ACQUIRE);
    *error = bg.failure;
    double *block = *error == paNoError ? handOver(bg, report->frames, frames, channels) : nullptr;
    bg.forget();
    return block;
}

void releaseBackgroundStream(void) { background().release(); }
