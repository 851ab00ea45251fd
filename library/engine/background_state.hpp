// The one background stream's state, shared by the commands that start,
// feed, read and end it (background_stream.cpp: streams over matrices and
// their end; block_stream.cpp: pa_open's queues; file_stream.cpp: sound
// files). It holds the session (bracket and stream) from its start until it
// has ended, and what it recorded until it is collected or released.
// Touched on the interpreter's thread only.
#ifndef SONO_BACKGROUND_STATE_HPP
#define SONO_BACKGROUND_STATE_HPP

#include "duplex_run.hpp"
#include "file_workers.hpp"
#include "host_block.hpp"
#include "queue_feed.hpp"
#include "sonocore.h"
#include "stream_session.hpp"

#include <functional>
#include <memory>
#include <string>

namespace sono {

constexpr char kBackgroundSource[] = "background_stream";
// The stream every background stream opens without options. One that plays
// opens with pa_playwav's flags (none): where PortAudio converts to a
// device's integer samples, its converter clips what lies beyond +-1, while
// a float device gets the values as they are; the toolbox itself never
// clips. A recording alone keeps pa_recordwav's paClipOff.
constexpr EngineDefaults kBackgroundPlayDefaults{256, paNoFlag, kBackgroundSource};
constexpr EngineDefaults kBackgroundRecordDefaults{256, paClipOff, kBackgroundSource};

constexpr const EngineDefaults &backgroundDefaults(int outChannels)
{
    return outChannels != 0 ? kBackgroundPlayDefaults : kBackgroundRecordDefaults;
}

struct Background {
    std::unique_ptr<StreamSession> session; // while the stream runs
    std::shared_ptr<DuplexRun> run;         // from start to collection
    HostBlock<double> result{nullptr, kBackgroundSource};
    PaError failure = paNoError;
    sonoStreamReport report{};
    CarriedFrames carried; // a block stream's frames taken by an interrupted read
    // A file stream's threads; they use the run's queues, so they end first.
    std::unique_ptr<FileRecorder> recorder;
    std::unique_ptr<FilePlayer> player;
    bool untilStopped = false; // a file stream that runs until stopped
    std::string recordComment; // what the recording's file tells of the stream
    // The frames of a recording that the last start released uncollected.
    long long discardedFrames = 0;

    Background() = default;
    // At exit: a running stream is ended (a JACK one given up, see
    // StreamSession::endAtExit), a lost one left alone, and nothing waits
    // unbounded.
    ~Background();
    Background(const Background &) = delete;
    Background &operator=(const Background &) = delete;

    // Aborts a running stream and forgets everything.
    void release();
    // The session once its stream is no longer running; a file stream's
    // files are then completed and closed.
    void concluded(PaError outcome);
    // Looks at a running stream; false once there is none running (a file
    // that failed ends it).
    bool stillRunning();
    void forget();
    // Forgets an ended stream before a start, counting in discardedFrames
    // what of its recording was never collected.
    void discardEnded();

private:
    bool fileFailed() const;
    void settleFiles();
    std::string closingComment(const sonoStreamReport &counts) const;
    long long uncollectedFrames() const;
};

Background &background();

// Starts the session of a prepared run; the run and its recording's block
// stay with `bg` once it runs. `opened` runs between the stream's open and
// its start (StreamSession::start); a block run's queues are made there.
PaError startRun(Background &bg, std::shared_ptr<DuplexRun> run, const StreamShape &shape,
                 HostBlock<double> result, const std::function<PaError()> &opened = nullptr);

} // namespace sono

#endif
