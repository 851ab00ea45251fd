/*
 * Turns mixer errors and sound outcomes into fixed English text by two independent switches; the
 * pointers returned are to string literals, so they stay valid throughout the program and must not
 * be freed.
 */
#include "mixer_types.hpp"

namespace sono {

const char *mixerErrorText(MixerError error)
{
    // Without a default label, a compiler that checks enum switches can report an enumerator left
    // without a sentence.
    switch (error) {
    case MixerError::None:
        return "no error";
    case MixerError::InvalidSound:
        return "the sound has no samples";
    case MixerError::InvalidGain:
        return "the gain is not a finite number";
    case MixerError::MapWidth:
        return "the outchannels map must have one channel for each column of the sound";
    case MixerError::ChannelOutOfRange:
        return "a channel of the outchannels map is not a channel of the stream";
    // Covers both ends of the range: for a sound of one frame, start 2^63 - 2 is taken and 2^63 -
    // 1 refused.
    case MixerError::InvalidFrame:
        return "the start frame must be at least 0, and the sound must end within 2^63 frames";
    case MixerError::TooLate:
        return "the start frame has already been handed to PortAudio";
    case MixerError::Full:
        return "too many sounds are scheduled and not yet played";
    case MixerError::NoMemory:
        return "not enough memory for the sound";
    case MixerError::NoSuchSound:
        return "no sound of this stream has this id";
    // cancelWithFade takes this result of cancel as its cue to request the fade, and does not
    // return it.
    case MixerError::AlreadyStarted:
        return "the sound has already started (a cancel with a fade ends it)";
    case MixerError::AlreadyEnded:
        return "the sound has already ended";
    case MixerError::InvalidFade:
        return "the fade length must be a finite number of seconds, at least 0";
    case MixerError::Ended:
        return "the stream has ended";
    }
    return "unknown mixer error";
}

const char *soundOutcomeName(SoundOutcome outcome)
{
    switch (outcome) {
    case SoundOutcome::Pending:
        return "pending";
    case SoundOutcome::Playing:
        return "playing";
    case SoundOutcome::Played:
        return "played";
    case SoundOutcome::Cut:
        return "cut";
    case SoundOutcome::Faded:
        return "faded";
    case SoundOutcome::Cancelled:
        return "cancelled";
    case SoundOutcome::NeverReached:
        return "never reached";
    }
    // Reached only by a value outside the enumerators, so callers never get null.
    return "unknown";
}

} // namespace sono
