// One sound in flight between the interpreter's thread and the audio
// thread, and the events the audio thread sends back about it.
//
// Who owns which field:
//   the interpreter's thread writes the description (id, start, frames,
//     columns, samples, map) before it hands the sound over, and never
//     again until the sound comes back ended; it frees the storage;
//   the audio thread alone reads and writes the playing fields;
//   both use the atomics: `state` moves by compare-and-swap, so that a
//     cancel and the start of the same sound cannot both win; `requests`
//     and `fadeFrames` carry a stop or a fade to a playing sound.
#ifndef SONO_MIXER_SOUND_HPP
#define SONO_MIXER_SOUND_HPP

#include "host_block.hpp"
#include "mixer_types.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace sono {

enum class SoundState : std::uint8_t {
    Pending,   // handed over, not started
    Playing,   // started by the audio thread
    Finished,  // ended by the audio thread
    Cancelled, // taken back by a cancel before it started
    Dropped,   // taken back by a stop before it started
    Refused,   // too late: taken back by the schedule call, or found late by the audio thread
};

// Bits of Sound::requests.
constexpr std::uint8_t kRequestFade = 1;
constexpr std::uint8_t kRequestCut = 2;

struct Sound {
    // The description.
    std::int64_t id = 0;
    std::int64_t start = 0;
    std::int64_t frames = 0;
    std::size_t columns = 0;
    HostBlock<float> samples{nullptr, "mixer_sound"}; // frames x columns, interleaved, gain applied
    HostBlock<std::size_t> map{nullptr, "mixer_sound"};

    // The audio thread's.
    std::int64_t mixed = 0;      // frames mixed so far
    std::int64_t fadeStart = -1; // the stream frame where the fade began; -1 without one
    std::int64_t fadeLength = 0;
    double onsetTime = 0.0;
    bool xrun = false;

    std::atomic<SoundState> state{SoundState::Pending};
    std::atomic<std::uint8_t> requests{0};
    std::atomic<std::int64_t> fadeFrames{0};
};

// What the audio thread sends back: a sound that started (its onset), and a
// sound it lets go of, which the interpreter's thread may then free.
struct SoundEvent {
    enum class Kind : std::uint8_t { Started, Released };
    Kind kind = Kind::Started;
    Sound *sound = nullptr;
    SoundOutcome outcome = SoundOutcome::Pending; // of a sound that ended; Pending when it never started
    double onsetTime = 0.0;
    std::int64_t endFrame = -1;
    double endTime = 0.0;
    bool xrun = false;
};

} // namespace sono

#endif
