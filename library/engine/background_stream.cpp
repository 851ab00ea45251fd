// The background stream: one stream at a time that runs while the caller goes
// on. It holds the session (bracket and stream) from its start until it has
// ended, and what it recorded until it is collected or released.
#include "sonocore.h"

#include "duplex_run.hpp"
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
const sono::EngineDefaults kBackground{256, paClipOff, kSource};

// Everything of the one background stream; touched on the interpreter's
// thread only.
struct Background {
    std::unique_ptr<sono::StreamSession> session; // while the stream runs
    std::shared_ptr<sono::DuplexRun> run;         // from start to collection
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
        report = sono::emptyReport();
    }
};

Background &background()
{
    static Background state;
    return state;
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
    }
    return bg.failure;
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
        const PaError outcome = bg.session->runToEnd();
        if (outcome == SONO_INTERRUPTED) {
            bg.forget();
            *error = SONO_INTERRUPTED;
            return nullptr;
        }
        bg.concluded(outcome);
    }
    *report = bg.report;
    sono::countStream(*bg.run, report);
    *error = bg.failure;
    double *block = *error == paNoError ? handOver(bg, report->frames, frames, channels) : nullptr;
    bg.forget();
    return block;
}

void releaseBackgroundStream(void) { background().release(); }
