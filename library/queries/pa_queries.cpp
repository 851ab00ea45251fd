// Version, error text and default-device queries.
#include "sonocore.h"

#include "file_failure.hpp"
#include "mixer_types.hpp"
#include "portaudio_bracket.hpp"
#include "sono_int32.hpp"
#include "sonohost.h"

#include <string>

namespace {

// The default rate, truncated toward zero, of the device PortAudio names as
// default. Without a record for it there is no rate to read: 0.
int defaultSampleRateOf(PaDeviceIndex (*defaultDevice)())
{
    // The bracket is declared first so that it is open before the default device is asked for and
    // closes only after the return value has been computed.
    const sono::QueryBracket bracket;
    // The argument calls through the pointer here, inside the bracket. When PortAudio has no
    // default device it answers paNoDevice (-1), for which Pa_GetDeviceInfo gives null, so that
    // case needs no check of its own.
    const PaDeviceInfo *info = Pa_GetDeviceInfo(defaultDevice());
    if (info == nullptr) {
        return 0;
    }
    // The record belongs to PortAudio and is gone after Pa_Terminate, so the rate is turned into a
    // plain int while the bracket is still open.
    return sono::truncateToInt32(info->defaultSampleRate);
}

// Runs one PortAudio query between opening and closing a bracket and passes its answer on
// unchanged, negative codes included. The result outlives the bracket, so this suits plain values
// such as counts and indices, not pointers into PortAudio's data.
template <typename Result>
Result askInBracket(Result (*query)())
{
    const sono::QueryBracket bracket;
    return query();
}

// Gives the caller a block it can release, since PortAudio's and the library's own texts are not
// heap blocks. Null comes back both for a null text and for a copy that could not be made.
char *copyOf(const char *text) { return text == nullptr ? nullptr : strdup_windows(text); }

} // namespace

// Version and error texts are constants of PortAudio that can be read without Pa_Initialize, so
// these functions open no bracket.
int getversion(void) { return Pa_GetVersion(); }

char *getversiontxt(void) { return copyOf(Pa_GetVersionText()); }

char *pa_geterror(int code) { return copyOf(Pa_GetErrorText(code)); }

// Answers the library's own codes first and leaves the others to PortAudio. Each branch returns a
// fresh copy, so the caller releases the result the same way whatever the code was.
char *getErrorText(int code)
{
    switch (code) {
    case SONO_INTERRUPTED:
        return copyOf("interrupted");
    case SONO_STREAM_BUSY:
        return copyOf("a stream is already running; pa_wait() or pa_stop() first");
    case SONO_NO_STREAM:
        return copyOf("no stream is open; pa_open() opens one");
    case SONO_NOT_BLOCK_STREAM:
        return copyOf("the stream was not opened by pa_open()");
    case SONO_NO_SUCH_SIDE:
        return copyOf("the stream has no side for it");
    case SONO_STREAM_ENDED:
        return copyOf("the stream has ended; pa_wait() returns what it left");
    case SONO_TOO_MANY_STREAMS:
        // The 16 is part of the literal and does not follow the actual limit if that changes.
        return copyOf("16 streams are not collected; pa_wait(s) collects one, and pa_streams() lists them");
    case SONO_UNKNOWN_STREAM:
        return copyOf("no such stream: it has been collected by pa_wait(); pa_streams() lists the streams");
    case SONO_VIRTUAL_DEVICE_BUSY:
        return copyOf(
            "the virtual device sono_virtual plays one stream at a time (its playback is one file), and "
            "another plays there; pa_stop(s) or pa_wait(s) that one first (pa_streams() lists them)");
    case SONO_NOT_STARTED:
        // Nothing formats this text: the %f reaches the user as written.
        return copyOf("the stream was opened with \"start\", %f and has not started; pa_start(s) starts it");
    case SONO_ALREADY_STARTED:
        return copyOf("the stream has already started (pa_start starts a stream opened with \"start\", %f)");
    case SONO_NO_MIXER:
        return copyOf("sounds are scheduled on a stream of pa_open with an output side only");
    case SONO_SOUND_EMPTY:
        // The wording for scheduled sounds comes from the mixer; these cases only pair each code
        // with its MixerError.
        return copyOf(sono::mixerErrorText(sono::MixerError::InvalidSound));
    case SONO_SOUND_GAIN:
        return copyOf(sono::mixerErrorText(sono::MixerError::InvalidGain));
    case SONO_SOUND_MAP_WIDTH:
        return copyOf(sono::mixerErrorText(sono::MixerError::MapWidth));
    case SONO_SOUND_CHANNEL:
        return copyOf(sono::mixerErrorText(sono::MixerError::ChannelOutOfRange));
    case SONO_SOUND_FRAME:
        return copyOf(sono::mixerErrorText(sono::MixerError::InvalidFrame));
    case SONO_SOUND_TOO_LATE:
        return copyOf(sono::mixerErrorText(sono::MixerError::TooLate));
    case SONO_SOUND_FULL:
        return copyOf(sono::mixerErrorText(sono::MixerError::Full));
    case SONO_SOUND_UNKNOWN:
        return copyOf(sono::mixerErrorText(sono::MixerError::NoSuchSound));
    case SONO_SOUND_STARTED:
        return copyOf(sono::mixerErrorText(sono::MixerError::AlreadyStarted));
    case SONO_SOUND_ENDED:
        return copyOf(sono::mixerErrorText(sono::MixerError::AlreadyEnded));
    case SONO_SOUND_FADE:
        return copyOf(sono::mixerErrorText(sono::MixerError::InvalidFade));
    case SONO_FILE_FAILED: {
        // The string is local, so its characters must be copied before the return destroys it. The
        // braces keep the jump to the default label from crossing its initialisation.
        const std::string text = sono::lastFileFailure();
        return copyOf(text.empty() ? "a sound file failed" : text.c_str());
    }
    default:
        // Already a copy, so wrapping it in copyOf would leak the first block.
        return pa_geterror(code);
    }
}

int getdevicecount(void) { return askInBracket(Pa_GetDeviceCount); }

int getDefaultInputDeviceID(void) { return askInBracket(Pa_GetDefaultInputDevice); }

int getDefaultOutputDeviceID(void) { return askInBracket(Pa_GetDefaultOutputDevice); }

// The function itself is passed, not its result, because it has to be called inside the bracket
// that defaultSampleRateOf opens.
int getDefaultInputSampleRate(void) { return defaultSampleRateOf(Pa_GetDefaultInputDevice); }

int getDefaultOutputSampleRate(void) { return defaultSampleRateOf(Pa_GetDefaultOutputDevice); }
