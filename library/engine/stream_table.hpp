// The table of streams: the session's implicit stream (handle 0) and the
// handled ones, each a Stream object with an explicit state that one
// function moves (Stream::moveTo). The commands that start, feed, read and
// end a stream find it here (background_stream.cpp: streams over matrices
// and their end; block_stream.cpp: pa_open's queues; file_stream.cpp: sound
// files). A stream holds its session (bracket and PortAudio stream) from its
// start until it has ended, and what it recorded until it is collected.
// Touched on the interpreter's thread only.
#ifndef SONO_STREAM_TABLE_HPP
#define SONO_STREAM_TABLE_HPP

#include "duplex_run.hpp"
#include "file_workers.hpp"
#include "host_block.hpp"
#include "queue_feed.hpp"
#include "sonocore.h"
#include "stream_session.hpp"

#include <functional>
#include <map>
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

enum class StreamState {
    Opened = SONO_STATE_OPENED,
    Starting = SONO_STATE_STARTING,
    Running = SONO_STATE_RUNNING,
    Draining = SONO_STATE_DRAINING,
    Ended = SONO_STATE_ENDED,
    Failed = SONO_STATE_FAILED,
    Collected = SONO_STATE_COLLECTED,
};

// Whether `next` may follow `current`: Collected -> Starting -> Opened or
// Running (or back to Collected: the start failed); Opened -> Running;
// Running -> Draining; Running or Draining -> Ended or Failed; Ended or
// Failed -> Collected; and any state with a stream -> Collected when it is
// released.
bool mayFollow(StreamState current, StreamState next);

struct Stream {
    long long handle = SONO_IMPLICIT_STREAM;
    sonoStreamKind kind = SONO_KIND_PLAY;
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
    // What a description tells: the devices, and on JACK the first port of
    // each side (-1: none). playsOnVirtualDevice: its output is the virtual
    // device's one file.
    int outDevice = paNoDevice;
    int inDevice = paNoDevice;
    int firstOutPort = -1;
    int firstInPort = -1;
    bool playsOnVirtualDevice = false;
    // The frames of a recording that the last start released uncollected.
    long long discardedFrames = 0;

    Stream() = default;
    // At exit: a running stream is ended (a JACK one given up, see
    // StreamSession::endAtExit), a lost one left alone, and nothing waits
    // unbounded.
    ~Stream();
    Stream(const Stream &) = delete;
    Stream &operator=(const Stream &) = delete;

    StreamState state() const { return state_; }
    // The one way the state changes; a move that may not follow the current
    // state (mayFollow) is refused and changes nothing.
    bool moveTo(StreamState next);
    // The state as it is now, without changing anything: a stream that has
    // ended by itself (its last frame played, its device lost, its file
    // failed) reads Ended or Failed before concludeIfEnded has concluded it.
    StreamState observedState() const;
    bool hasStream() const { return state_ != StreamState::Collected; }

    // Aborts a running stream and forgets everything.
    void release();
    // The session once its stream is no longer running; a file stream's
    // files are then completed and closed. Moves to Ended or Failed.
    void concluded(PaError outcome);
    // Looks at a running stream and, once it has ended, concludes it (ends
    // it in PortAudio, settles its files): true while it still runs.
    bool concludeIfEnded();
    // Forgets the stream: Collected.
    void forget();
    // Forgets an ended stream before a start, counting in discardedFrames
    // what of its recording was never collected.
    void discardEnded();

private:
    bool fileFailed() const;
    void settleFiles();
    std::string closingComment(const sonoStreamReport &counts) const;
    long long uncollectedFrames() const;

    StreamState state_ = StreamState::Collected;
};

// The implicit stream and the handled streams, by handle.
class StreamTable {
public:
    Stream &implicit() { return implicit_; }
    // The stream of `handle` (0: the implicit one, also without a stream),
    // or null for a handle of no stream.
    Stream *find(long long handle);
    // A new handled stream's slot with a new handle, or null (with *refusal)
    // when SONO_MAX_HANDLED_STREAMS are not collected or memory is short.
    Stream *add(PaError *refusal);
    // Removes a handled stream (after forget); the implicit one stays.
    void remove(long long handle);
    // Every stream that holds one, the implicit one first.
    template <typename Visit>
    void forEach(Visit visit)
    {
        if (implicit_.hasStream()) {
            visit(implicit_);
        }
        for (auto &entry : handled_) {
            visit(*entry.second);
        }
    }
    // Whether another running stream than `self` plays on the virtual device.
    bool virtualDeviceTaken(const Stream &self);

private:
    Stream implicit_;
    std::map<long long, std::unique_ptr<Stream>> handled_;
    long long nextHandle_ = 1;
};

StreamTable &streams();

// The implicit stream.
inline Stream &background() { return streams().implicit(); }

// Starts the session of a prepared run; the run and its recording's block
// stay with `stream` once it runs. `opened` runs between the stream's open and
// its start (StreamSession::start); a block run's queues are made there.
// A second output on the virtual device is refused before anything opens.
// With `startNow` false the stream stays Opened, open and not started,
// until startOpenedStream.
PaError startRun(Stream &stream, std::shared_ptr<DuplexRun> run, const StreamShape &shape,
                 HostBlock<double> result, const std::function<PaError()> &opened = nullptr,
                 bool startNow = true);

// Starts a stream left Opened: 0, SONO_ALREADY_STARTED for one in any other
// state, or PortAudio's refusal (then the stream is forgotten: Collected).
PaError startOpenedStream(Stream &stream);

// The stream that a start with `handle` (null: the implicit one) goes to: the
// implicit stream once it has been checked not to run (SONO_STREAM_BUSY) and
// an ended one released, or a new handled one. Null with *refusal.
Stream *slotForStart(long long *handle, PaError *refusal);
// After a start into `slot`: a handled slot whose start failed is removed,
// and `*handle` gets 0; else it gets the slot's handle.
PaError settleStart(Stream *slot, long long *handle, PaError code);

} // namespace sono

#endif
