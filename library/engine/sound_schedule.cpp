// The sounds of a pa_open stream: placed at exact frames by its mixer
// (stream_mixer.hpp), cancelled, and told afterwards what played when.
#include "sonocore.h"

#include "frame_ring.hpp"
#include "stream_table.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// Bounds the tries in scheduleSoundByHandle, so that a stream that keeps outrunning the resolved
// frame ends in a refusal, not an endless loop.
constexpr int kResolveAttempts = 4;

// The switch has no default, so a compiler can warn when an enumerator lacks its case; a value
// outside the cases ends as paInternalError.
int codeOf(sono::MixerError error)
{
    switch (error) {
    case sono::MixerError::None:
        return paNoError;
    case sono::MixerError::InvalidSound:
        return SONO_SOUND_EMPTY;
    case sono::MixerError::InvalidGain:
        return SONO_SOUND_GAIN;
    case sono::MixerError::MapWidth:
        return SONO_SOUND_MAP_WIDTH;
    case sono::MixerError::ChannelOutOfRange:
        return SONO_SOUND_CHANNEL;
    case sono::MixerError::InvalidFrame:
        return SONO_SOUND_FRAME;
    case sono::MixerError::TooLate:
        return SONO_SOUND_TOO_LATE;
    case sono::MixerError::Full:
        return SONO_SOUND_FULL;
    case sono::MixerError::NoMemory:
        return paInsufficientMemory;
    case sono::MixerError::NoSuchSound:
        return SONO_SOUND_UNKNOWN;
    case sono::MixerError::AlreadyStarted:
        return SONO_SOUND_STARTED;
    case sono::MixerError::AlreadyEnded:
        return SONO_SOUND_ENDED;
    case sono::MixerError::InvalidFade:
        return SONO_SOUND_FADE;
    case sono::MixerError::Ended:
        return SONO_STREAM_ENDED;
    }
    return paInternalError;
}

// The mixer of the stream of `handle`, or null with the refusal.
sono::Mixer *mixerOf(long long handle, int *refusal)
{
    sono::Stream *stream = sono::streams().find(handle);
    if (stream == nullptr) {
        *refusal = SONO_UNKNOWN_STREAM;
        return nullptr;
    }
    // A run without a mixer is refused with SONO_NO_MIXER, and so is a stream without a run if
    // hasStream() holds; with neither, the answer is SONO_NO_STREAM.
    if (!stream->run || !stream->run->mixer) {
        *refusal = stream->run || stream->hasStream() ? SONO_NO_MIXER : SONO_NO_STREAM;
        return nullptr;
    }
    // The mixer lives inside the stream's run, so this pointer must not be used after the run is
    // released.
    return &stream->run->mixer->mixer();
}

// The frame after what the write queue holds: every frame written, and every
// gap the queue ran dry for, after the first written frame. A queue that
// holds nothing ends where a sound could start at the earliest ("now").
std::int64_t queueEnd(sono::Stream &stream, sono::Mixer &mixer)
{
    sonoStreamReport counts = sono::emptyReport();
    sono::countStream(*stream.run, &counts);
    const sono::FrameRing *queue = stream.run->record.outQueue;
    const sono::MixerPosition position = mixer.position();
    // A configured size of 0 leaves the block to PortAudio, so the size of the mixer's last known
    // buffer stands in, at least 1.
    const std::size_t configured = mixer.config().blockFrames;
    const std::int64_t block = configured > 0 ? static_cast<std::int64_t>(configured)
                                              : std::max<std::int64_t>(position.bufferFrames, 1);
    // Two blocks beyond the frames already handed out: with handedEnd 4800 and blocks of 256 this
    // is 5312.
    const std::int64_t now = position.handedEnd + 2 * block;
    if (queue == nullptr || queue->readable() == 0 || counts.firstWritten < 0) {
        return now;
    }
    // Starved frames took up stream time as well: a first written frame of 1000, 4800 written and
    // 200 starved end at 6000. The maximum keeps the answer from falling before "now".
    return std::max<std::int64_t>(counts.firstWritten + counts.written + counts.starved, now);
}

} // namespace

int scheduleSoundByHandle(long long handle, const sonoSoundPlacement *placement, long long *id,
                          long long *startFrame, long long *needed)
{
    *id = 0;
    *startFrame = -1;
    *needed = -1;
    int refusal = paNoError;
    sono::Mixer *mixer = mixerOf(handle, &refusal);
    if (mixer == nullptr) {
        return refusal;
    }
    // mixerOf has just found this handle, so the lookup is dereferenced without another null test.
    sono::Stream &stream = *sono::streams().find(handle);
    // Tested before the placement, so an ended stream answers SONO_STREAM_ENDED even when the
    // placement is null.
    const sono::StreamState state = stream.observedState();
    if (state != sono::StreamState::Opened && state != sono::StreamState::Running) {
        return SONO_STREAM_ENDED;
    }
    // Negative counts must stop here, because the casts to std::size_t below would turn them into
    // huge sizes. Zero is passed on to the mixer.
    if (placement == nullptr || placement->frames < 0 || placement->columns < 0) {
        return paBadBufferPtr;
    }
    // The routing only points into this vector, so it must live until the last schedule call and
    // must not grow after data() is taken.
    std::vector<std::size_t> map;
    sono::SoundRouting routing;
    routing.gain = placement->gain;
    if (placement->outChannels != nullptr) {
        for (int k = 0; k < placement->mapWidth; ++k) {
            // Callers count channels from 1 and the routing from 0, so channel 2 becomes index 1.
            const int channel = placement->outChannels[k];
            // A channel below 1 is beyond the stream as much as one past it.
            map.push_back(channel >= 1 ? static_cast<std::size_t>(channel - 1)
                                       : std::numeric_limits<std::size_t>::max());
        }
        routing.channels = map.empty() ? nullptr : map.data();
        routing.width = map.size();
        // A map that was given but has no entries, from a width of 0 or less, is refused here; its
        // null pointer would otherwise look like no map at all.
        if (map.empty()) {
            return SONO_SOUND_MAP_WIDTH;
        }
    }
    // "now" and "after" resolve against the frame the callback has reached;
    // a stream that ran past it meanwhile (by more than two blocks: a device
    // without a clock) is asked again, a few times.
    sono::ScheduleResult result;
    for (int attempt = 0; attempt < kResolveAttempts; ++attempt) {
        // Values other than SONO_AT_FRAME and SONO_AT_AFTER mean "now". The start is rebuilt on
        // each attempt, so that queueEnd reads the position and counters afresh.
        sono::StartAt at = sono::StartAt::now();
        if (placement->at == SONO_AT_FRAME) {
            at = sono::StartAt::at(placement->frame);
        } else if (placement->at == SONO_AT_AFTER) {
            at = sono::StartAt::after(queueEnd(stream, *mixer));
        }
        result = mixer->schedule(placement->samples, static_cast<std::size_t>(placement->frames),
                                 static_cast<std::size_t>(placement->columns), routing, at);
        // A fixed frame that is too late stays too late, so only "now" and "after" are tried
        // again.
        if (result.error != sono::MixerError::TooLate || placement->at == SONO_AT_FRAME) {
            break;
        }
    }
    *needed = result.error == sono::MixerError::TooLate ? result.neededFrame : -1;
    // On a refusal the id stays 0 and the start frame -1, as set at the top; only a late start
    // also gives the caller the frame needed.
    if (result.error != sono::MixerError::None) {
        return codeOf(result.error);
    }
    *id = result.id;
    *startFrame = result.startFrame;
    return paNoError;
}

int cancelSoundByHandle(long long handle, long long id, double fade)
{
    int refusal = paNoError;
    sono::Mixer *mixer = mixerOf(handle, &refusal);
    if (mixer == nullptr) {
        return refusal;
    }
    // A negative fade selects the cancel that takes no fade: -1 goes to cancel, while 0, 0.5 and
    // NaN go to cancelWithFade.
    const sono::MixerError error =
        fade < 0.0 && !std::isnan(fade) ? mixer->cancel(id) : mixer->cancelWithFade(id, fade);
    return codeOf(error);
}

int getMixerReportByHandle(long long handle, sonoMixerStatus *status, sonoSoundReport *reports, int capacity)
{
    *status = sonoMixerStatus{};
    // Set before the handle is looked up, so a refused call still leaves -1 and NaN where a frame
    // or time is not known.
    status->bufferFrame = -1;
    status->streamTime = std::nan("");
    status->outputTime = std::nan("");
    int refusal = paNoError;
    sono::Mixer *mixer = mixerOf(handle, &refusal);
    if (mixer == nullptr) {
        return refusal;
    }
    const sono::MixerPosition position = mixer->position();
    status->outputFrame = position.handedEnd;
    status->bufferFrame = position.bufferFirstFrame;
    // With a negative first frame there is no buffer to date, and both times stay NaN.
    if (position.bufferFirstFrame >= 0) {
        status->streamTime = position.callbackTime;
        status->outputTime = position.bufferDacTime;
    }
    status->overs = position.overs;
    const std::vector<sono::SoundReport> &all = mixer->reports();
    status->sounds = static_cast<int>(std::min<std::size_t>(all.size(), INT32_MAX));
    // The sounds field keeps the full count even when fewer reports fit: 10 sounds with a capacity
    // of 4 fill four entries and still tell 10. A null array asks for the status alone.
    for (int k = 0; reports != nullptr && k < capacity && k < status->sounds; ++k) {
        const sono::SoundReport &one = all[static_cast<std::size_t>(k)];
        sonoSoundReport &out = reports[k];
        out.id = one.id;
        out.startFrame = one.startFrame;
        out.frames = one.frames;
        out.outcome = static_cast<int>(one.outcome);
        out.onsetTime = one.onsetTime;
        out.endFrame = one.endFrame;
        out.endTime = one.endTime;
        out.xrun = one.xrun ? 1 : 0;
    }
    return paNoError;
}

int startOpenedStreamByHandle(long long handle)
{
    sono::Stream *stream = sono::streams().find(handle);
    if (stream == nullptr) {
        return SONO_UNKNOWN_STREAM;
    }
    const PaError code = sono::startOpenedStream(*stream);
    // A failed start takes the stream out of the table, so the handle and the pointer must not be
    // used afterwards. SONO_ALREADY_STARTED is exempt, since a repeated start must not remove a
    // stream that is already going.
    if (code != paNoError && code != SONO_ALREADY_STARTED) {
        sono::streams().remove(handle);
    }
    return code;
}
