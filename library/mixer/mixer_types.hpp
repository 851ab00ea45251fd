// The values the mixer's calls take and give: where a sound starts, how it
// is routed, why a call was refused, and what became of each sound.
#ifndef SONO_MIXER_TYPES_HPP
#define SONO_MIXER_TYPES_HPP

#include <cstddef>
#include <cstdint>

namespace sono {

// Every refusal of the mixer; mixerErrorText gives each its sentence.
enum class MixerError {
    None = 0,
    InvalidSound,      // no samples, no frames or no columns
    InvalidGain,       // a gain that is not finite
    MapWidth,          // an outchannels map whose width is not the sound's column count
    ChannelOutOfRange, // a mapped channel that the stream does not have
    InvalidFrame,      // a negative start, or one whose end passes the 64-bit frame count
    TooLate,           // the start is at or before a frame already handed to PortAudio
    Full,              // as many sounds in flight as the mixer holds
    NoMemory,          // the host's heap refused the sound's storage
    NoSuchSound,       // an id that no schedule returned
    AlreadyStarted,    // a plain cancel of a sound that plays (a fade ends it)
    AlreadyEnded,      // a cancel of a sound that has ended
    InvalidFade,       // a fade length that is negative or not finite
    Ended,             // the mixer's stream has ended: it takes no more sounds
};

const char *mixerErrorText(MixerError error);

// What became of a sound. Pending and Playing are the states of a sound
// still in flight; the others are final.
enum class SoundOutcome {
    Pending,      // scheduled, not started
    Playing,      // started, not ended
    Played,       // every frame mixed
    Cut,          // ended early by a stop (or by the end of the stream)
    Faded,        // ended by a cancel with a fade
    Cancelled,    // removed before it started
    NeverReached, // dropped by a stop, or the stream ended before it started
};

const char *soundOutcomeName(SoundOutcome outcome);

// Where a sound's first frame goes. Frame 0 is the first frame of the
// stream's first callback.
struct StartAt {
    enum class Kind { Frame, Now, After };
    Kind kind = Kind::Now;
    std::int64_t frame = 0; // the frame for Frame; the end of the write queue for After

    // At this exact frame.
    static StartAt at(std::int64_t frame) { return {Kind::Frame, frame}; }
    // The first frame not yet handed to PortAudio, plus two blocks.
    static StartAt now() { return {Kind::Now, 0}; }
    // The frame after whichever ends later: the write queue (its end frame,
    // the first frame after what it holds) or the last sound scheduled.
    static StartAt after(std::int64_t queueEndFrame) { return {Kind::After, queueEndFrame}; }
};

// How a sound is routed: column k of the sound goes to stream channel
// channels[k] (0-based); without a map column k goes to channel k. Two
// columns mapped to one channel are summed there.
struct SoundRouting {
    const std::size_t *channels = nullptr;
    std::size_t width = 0; // entries of channels; must equal the sound's column count
    double gain = 1.0;     // applied once, when the sound is stored
};

struct ScheduleResult {
    MixerError error = MixerError::None;
    std::int64_t id = 0;          // from 1 up, never reused; 0 when refused
    std::int64_t startFrame = -1; // the exact start; -1 when refused
    // For TooLate (and for a refusal after "now" or "after" resolved): the
    // earliest start that would have been taken at the time of the refusal.
    std::int64_t neededFrame = -1;
};

// What is known of one sound. The stream times are PortAudio's clock
// (timeInfo->outputBufferDacTime plus the frames into the buffer over the
// rate); NaN where not known (not yet there, or PortAudio gave no times).
struct SoundReport {
    std::int64_t id = 0;
    std::int64_t startFrame = 0;
    std::int64_t frames = 0;
    SoundOutcome outcome = SoundOutcome::Pending;
    double onsetTime = 0.0;     // the stream time of the first frame (NaN if it never started)
    std::int64_t endFrame = -1; // the frame after the last frame mixed; -1 while in flight or never started
    double endTime = 0.0;       // the stream time of endFrame (NaN while in flight or never started)
    bool xrun = false;          // a buffer the sound was mixed into carried an xrun flag
};

// Counts of a stop.
struct StopCounts {
    std::size_t cut = 0;     // playing sounds asked to end at the next buffer
    std::size_t dropped = 0; // sounds that had not started
};

// The stream's progress as the audio thread last published it.
struct MixerPosition {
    std::int64_t handedEnd = 0;         // the first frame not yet handed to PortAudio
    std::int64_t bufferFirstFrame = -1; // the first frame of the latest buffer; -1 before the first
    std::int64_t bufferFrames = 0;
    double bufferDacTime = 0.0; // outputBufferDacTime of that buffer (NaN without times)
    double callbackTime = 0.0;  // currentTime of that callback (NaN without times)
    std::int64_t overs = 0;     // summed samples beyond +-1 so far
};

} // namespace sono

#endif
