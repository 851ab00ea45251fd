// The mixer of one output stream: sounds placed at exact frames of the
// running stream, added to whatever the stream's buffer already holds (the
// write queue's frames), and an account of what played when.
//
// Two threads use it:
//   the interpreter's thread (the "control" side): construction,
//     destruction, schedule(), cancel(), cancelWithFade(), stop(),
//     playedAllUpTo(), report(), reports(), position(), streamEnded();
//   the audio thread: mixInto() alone, from the stream's callback.
// mixInto() takes no lock, allocates nothing and enters no system call;
// its cost per buffer depends on the sounds that play in it, not on how
// many wait: waiting sounds sit in a heap ordered by start, and the
// callback looks only at its top. Sounds reach the callback through one
// lock-free queue and come back through another, so that memory is taken
// and freed on the control side only.
//
// Frames: frame 0 is the first frame of the stream's first callback (the
// device's prefill does not count); mixInto() is told the first frame of
// each buffer. The first frame not yet handed to PortAudio is the end of
// the buffer that the callback last began: a sound may start there or
// later, never earlier.
#ifndef SONO_MIXER_HPP
#define SONO_MIXER_HPP

#include "mixer_sound.hpp"
#include "mixer_types.hpp"
#include "spsc_queue.hpp"

#include <portaudio.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace sono {

// The callback mixes a buffer in chunks of at most this many frames, the
// size of its preallocated map of the samples that sounds reached.
constexpr std::size_t kMixChunkFrames = 1024;

struct MixerConfig {
    std::size_t streamChannels = 2;
    double sampleRate = 48000.0;
    // The stream's frames per buffer; 0 when PortAudio chooses (then a
    // block for "now" is the latest buffer's length).
    std::size_t blockFrames = 256;
    // Sounds in flight at once (scheduled and not yet given back).
    std::size_t capacity = 16384;
};

class Mixer {
public:
    // Everything the callback will need is taken here. Without it (no room,
    // no channels, a rate that is not positive and finite) the mixer is not
    // valid(): every schedule is refused with NoMemory and mixInto() adds
    // nothing.
    explicit Mixer(const MixerConfig &config);
    ~Mixer();
    Mixer(const Mixer &) = delete;
    Mixer &operator=(const Mixer &) = delete;

    bool valid() const noexcept { return valid_; }
    const MixerConfig &config() const noexcept { return config_; }

    /// Places a sound so that its first frame plays at a stream frame.
    /// @param planar   frames x columns samples, column after column (a
    ///                 Scilab matrix); copied at once, with the gain applied,
    ///                 into floats of the mixer's own
    /// @param routing  the stream channel of each column, and the gain
    /// @param at       a frame, "now" or "after" (StartAt)
    /// @return the sound's id and its exact start frame.
    /// Possible errors:
    /// * MixerError::InvalidSound: planar is null, frames or columns is 0
    /// * MixerError::InvalidGain: the gain is not finite
    /// * MixerError::MapWidth: a map whose width is not `columns`
    /// * MixerError::ChannelOutOfRange: a mapped channel (or, without a map,
    ///   a column) beyond the stream's channels
    /// * MixerError::InvalidFrame: a negative start, or start + frames past
    ///   INT64_MAX
    /// * MixerError::TooLate: the start is before the first frame not yet
    ///   handed to PortAudio; neededFrame gives that frame
    /// * MixerError::Full: config().capacity sounds in flight
    /// * MixerError::NoMemory: the host's heap refused the sound's storage
    /// * MixerError::Ended: streamEnded() was called
    ScheduleResult schedule(const double *planar, std::size_t frames, std::size_t columns,
                            const SoundRouting &routing, StartAt at);
    ScheduleResult schedule(const float *planar, std::size_t frames, std::size_t columns,
                            const SoundRouting &routing, StartAt at);

    /// Removes a sound that has not started; it ends Cancelled.
    /// Possible errors:
    /// * MixerError::NoSuchSound: no schedule returned this id
    /// * MixerError::AlreadyStarted: it plays (cancelWithFade ends it)
    /// * MixerError::AlreadyEnded: it has ended, or was cancelled or dropped
    MixerError cancel(std::int64_t id);

    /// Ends a sound: one that has not started is Cancelled, as by cancel();
    /// one that plays fades linearly to silence over round(seconds x rate)
    /// frames from the first frame of the next buffer, and ends Faded (0
    /// frames: it ends there). A sound that already fades keeps its fade.
    /// Possible errors:
    /// * MixerError::InvalidFade: seconds negative or not finite
    /// * MixerError::NoSuchSound, MixerError::AlreadyEnded: as for cancel()
    MixerError cancelWithFade(std::int64_t id, double seconds);

    /// Cuts the playing sounds at the first frame of the next buffer (Cut)
    /// and drops those not started (NeverReached). Sounds scheduled after
    /// the call are not touched.
    StopCounts stop();

    /// The id of the latest accepted schedule (0 before any): a wait takes
    /// it when it begins and asks playedAllUpTo() with it.
    std::int64_t lastId() const noexcept { return nextId_ - 1; }

    /// True when every sound with an id up to `id` has a final outcome: the
    /// callback has handed its last frame to PortAudio (the report's
    /// endTime tells when that frame reaches the DAC), or it was cancelled
    /// or dropped.
    bool playedAllUpTo(std::int64_t id);

    /// The report of one sound, null for an id never returned. The pointer
    /// holds until the next call on the control side.
    const SoundReport *report(std::int64_t id);
    /// Every sound's report, in id order.
    const std::vector<SoundReport> &reports();

    /// The stream's progress as the callback last published it.
    MixerPosition position() const noexcept;

    /// Called on the control side once mixInto() runs no more for good (the
    /// stream has stopped): sounds still waiting end NeverReached, sounds
    /// still playing end Cut at the end of the last buffer. Later schedules
    /// are refused with Ended.
    void streamEnded();

    /// The audio thread's part: adds every sound that overlaps [firstStreamFrame,
    /// firstStreamFrame + frames) into `interleaved` (which already holds the
    /// stream's other frames), counts the summed samples beyond +-1, and
    /// notes each onset's stream time and each xrun. `time` may be null (no
    /// times known); a null buffer or a channel count other than the
    /// configured one mixes nothing but keeps every sound's place.
    void mixInto(float *interleaved, std::size_t frames, std::size_t streamChannels,
                 std::int64_t firstStreamFrame, const PaStreamCallbackTimeInfo *time,
                 PaStreamCallbackFlags flags) noexcept;

private:
    template <typename Sample>
    ScheduleResult place(const Sample *planar, std::size_t frames, std::size_t columns,
                         const SoundRouting &routing, StartAt at);
    MixerError check(const void *planar, std::size_t frames, std::size_t columns,
                     const SoundRouting &routing) const;
    std::int64_t resolve(StartAt at) const noexcept;
    std::int64_t blockFrames() const noexcept;
    Sound *takeSlot();
    void recycle(Sound *sound);
    void collect();
    void takeEvent(const SoundEvent &event);
    SoundReport *reportFor(std::int64_t id);
    void finishReport(SoundReport &report, SoundOutcome outcome);

    // The audio thread's steps.
    void receive() noexcept;
    void sweep() noexcept;
    void release(Sound *sound, SoundOutcome outcome, std::int64_t endFrame, double endTime) noexcept;
    void startDue(std::int64_t chunkEnd, std::int64_t bufferFirst,
                  const PaStreamCallbackTimeInfo *time) noexcept;
    void takeRequests(std::int64_t bufferFirst, const PaStreamCallbackTimeInfo *time) noexcept;
    void mixChunk(float *out, std::int64_t chunkFirst, std::size_t chunkFrames, std::int64_t bufferFirst,
                  const PaStreamCallbackTimeInfo *time, bool xrun) noexcept;
    void publish(std::int64_t first, std::size_t frames, const PaStreamCallbackTimeInfo *time) noexcept;
    double timeOf(std::int64_t frame, std::int64_t bufferFirst,
                  const PaStreamCallbackTimeInfo *time) const noexcept;

    MixerConfig config_;
    bool valid_ = false;
    bool ended_ = false;

    // The control side's.
    std::unique_ptr<Sound[]> pool_;
    std::vector<Sound *> freeSlots_;
    std::vector<SoundReport> reports_; // reports_[id - 1]
    std::int64_t nextId_ = 1;
    std::int64_t lastEnd_ = 0; // the end frame of the latest accepted sound
    std::int64_t firstUnfinished_ = 1;
    std::vector<Sound *> soundOf_; // soundOf_[id - 1]: the slot of a sound in flight, else null

    SpscQueue<Sound *> toCallback_;
    SpscQueue<SoundEvent> fromCallback_;

    // The audio thread's, taken at construction.
    std::unique_ptr<Sound *[]> waiting_; // a min-heap on (start, id)
    std::size_t waitingCount_ = 0;
    std::unique_ptr<Sound *[]> playing_;
    std::size_t playingCount_ = 0;
    std::unique_ptr<std::uint8_t[]> touched_; // kChunkFrames x channels: samples a sound reached
    std::uint64_t sweptSerial_ = 0;
    std::int64_t overs_ = 0;

    // Shared.
    alignas(64) std::atomic<std::int64_t> handedEnd_{0};
    std::atomic<std::uint64_t> sweepSerial_{0}; // bumped by cancels and stops
    std::atomic<std::int64_t> latestBufferFrames_{0};
    // The published position: a sequence count, odd while it is rewritten.
    alignas(64) std::atomic<std::uint64_t> positionSerial_{0};
    std::atomic<std::int64_t> bufferFirst_{-1};
    std::atomic<std::int64_t> bufferFrames_{0};
    std::atomic<double> bufferDacTime_{0.0};
    std::atomic<double> callbackTime_{0.0};
    std::atomic<std::int64_t> oversPublished_{0};
};

} // namespace sono

#endif
