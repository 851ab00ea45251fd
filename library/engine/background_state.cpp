#include "background_state.hpp"

#include "file_failure.hpp"
#include "stream_plan.hpp"

#include <sndfile.h>

#include <new>
#include <string>
#include <utility>

namespace sono {

Background::~Background()
{
    if (session) {
        session->endAtExit();
    }
    forget();
}

void Background::release()
{
    if (stillRunning()) {
        (void)session->abort();
    }
    forget();
}

void Background::concluded(PaError outcome)
{
    session.reset();
    failure = outcome;
    settleFiles();
}

bool Background::fileFailed() const
{
    return (recorder && recorder->failed()) || (player && player->failed());
}

// The recorder writes what is still queued and closes its file, with the
// run's xruns and drops where the format takes text at its end; a file
// that failed is the stream's failure, unless another came first.
void Background::settleFiles()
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
std::string Background::closingComment(const sonoStreamReport &counts) const
{
    return recordComment + "; " + std::to_string(counts.underflows) + " output underflows, " +
           std::to_string(counts.overflows) + " input overflows, " + std::to_string(counts.dropped) +
           " frames dropped";
}

bool Background::stillRunning()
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

void Background::forget()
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
}

void Background::discardEnded()
{
    discardedFrames = uncollectedFrames();
    forget();
}

// What waitBackgroundStream would have handed over: a recording's frames,
// or a block stream's unread ones. A file's recording is on disk, and a
// failed stream hands over nothing.
long long Background::uncollectedFrames() const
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

Background &background()
{
    static Background state;
    return state;
}

// Starts the session of a prepared run; the run and its recording's block
// stay with `bg` once it runs.
PaError startRun(Background &bg, std::shared_ptr<DuplexRun> run, const StreamShape &shape,
                 HostBlock<double> result, const std::function<PaError()> &opened)
{
    std::unique_ptr<StreamSession> session;
    try {
        session = std::make_unique<StreamSession>(planFor(run, shape));
    } catch (const std::bad_alloc &) {
        return paInsufficientMemory;
    }
    DuplexRun &made = *run;
    // A block run's queues are sized by a rate and channels the device has
    // taken: a rate or a width it refuses never reaches memory.
    const auto step = [&made, &opened]() -> PaError {
        if (made.queueFrames > 0 && !made.makeQueues(made.queueFrames)) {
            return paInsufficientMemory;
        }
        return opened ? opened() : paNoError;
    };
    const PaError code = session->start(step);
    if (code != paNoError) {
        return code;
    }
    describeStream(*session, *run, &bg.report);
    bg.session = std::move(session);
    bg.run = std::move(run);
    bg.result = std::move(result);
    return paNoError;
}

} // namespace sono
