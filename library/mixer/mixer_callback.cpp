// The mixer's audio-thread side. Per buffer it publishes the end of the
// buffer as handed to PortAudio, takes the sounds newly handed over into a
// heap ordered by start, applies cuts and fades asked for, then mixes in
// chunks: the sounds whose start falls in a chunk leave the heap for the
// playing list, and every playing sound adds its frames. Its cost depends
// on the playing sounds and on the heap's top only; a cancel or a stop
// costs one pass over the waiting sounds, in the buffer after it.
#include "mixer.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sono {

namespace {

constexpr PaStreamCallbackFlags kXrunFlags =
    paInputUnderflow | paInputOverflow | paOutputUnderflow | paOutputOverflow;

// The heap's order: the earliest start on top, and among equal starts the
// earliest schedule (std's heaps keep the greatest on top).
bool startsLater(const Sound *a, const Sound *b) noexcept
{
    return a->start > b->start || (a->start == b->start && a->id > b->id);
}

} // namespace

double Mixer::timeOf(std::int64_t frame, std::int64_t bufferFirst,
                     const PaStreamCallbackTimeInfo *time) const noexcept
{
    if (time == nullptr) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return time->outputBufferDacTime + static_cast<double>(frame - bufferFirst) / config_.sampleRate;
}

void Mixer::release(Sound *sound, SoundOutcome outcome, std::int64_t endFrame, double endTime) noexcept
{
    if (outcome != SoundOutcome::Pending) {
        sound->state.store(SoundState::Finished, std::memory_order_release);
    }
    SoundEvent event;
    event.kind = SoundEvent::Kind::Released;
    event.sound = sound;
    event.outcome = outcome;
    event.onsetTime = sound->onsetTime;
    event.endFrame = endFrame;
    event.endTime = endTime;
    event.xrun = sound->xrun;
    // Each sound in flight sends at most two events and the queue holds two
    // for every slot, so it has room.
    (void)fromCallback_.push(event);
}

void Mixer::receive() noexcept
{
    Sound *sound = nullptr;
    while (toCallback_.pop(sound)) {
        if (sound->state.load(std::memory_order_acquire) != SoundState::Pending ||
            waitingCount_ == config_.capacity) {
            release(sound, SoundOutcome::Pending, -1, 0.0);
            continue;
        }
        waiting_[waitingCount_++] = sound;
        std::push_heap(waiting_.get(), waiting_.get() + waitingCount_, startsLater);
    }
}

void Mixer::sweep() noexcept
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < waitingCount_; ++i) {
        Sound *sound = waiting_[i];
        if (sound->state.load(std::memory_order_acquire) == SoundState::Pending) {
            waiting_[kept++] = sound;
        } else {
            release(sound, SoundOutcome::Pending, -1, 0.0);
        }
    }
    waitingCount_ = kept;
    std::make_heap(waiting_.get(), waiting_.get() + waitingCount_, startsLater);
}

void Mixer::takeRequests(std::int64_t bufferFirst, const PaStreamCallbackTimeInfo *time) noexcept
{
    for (std::size_t i = 0; i < playingCount_;) {
        Sound *sound = playing_[i];
        const std::uint8_t requests = sound->requests.load(std::memory_order_acquire);
        const std::int64_t next = std::max(bufferFirst, sound->start + sound->mixed);
        bool ends = false;
        if ((requests & kRequestCut) != 0) {
            release(sound, SoundOutcome::Cut, next, timeOf(next, bufferFirst, time));
            ends = true;
        } else if ((requests & kRequestFade) != 0 && sound->fadeStart < 0) {
            sound->fadeStart = next;
            sound->fadeLength = sound->fadeFrames.load(std::memory_order_relaxed);
            if (sound->fadeLength == 0) {
                release(sound, SoundOutcome::Faded, next, timeOf(next, bufferFirst, time));
                ends = true;
            }
        }
        if (ends) {
            playing_[i] = playing_[--playingCount_];
        } else {
            ++i;
        }
    }
}

void Mixer::startDue(std::int64_t chunkEnd, std::int64_t bufferFirst,
                     const PaStreamCallbackTimeInfo *time) noexcept
{
    while (waitingCount_ > 0 && waiting_[0]->start < chunkEnd) {
        std::pop_heap(waiting_.get(), waiting_.get() + waitingCount_, startsLater);
        Sound *sound = waiting_[--waitingCount_];
        // Only a sound handed over in this very buffer can start before it:
        // its schedule call is then refusing it too (see place()).
        const SoundState next = sound->start < bufferFirst ? SoundState::Refused : SoundState::Playing;
        SoundState expected = SoundState::Pending;
        if (!sound->state.compare_exchange_strong(expected, next, std::memory_order_acq_rel) ||
            next == SoundState::Refused) {
            release(sound, SoundOutcome::Pending, -1, 0.0);
            continue;
        }
        sound->onsetTime = timeOf(sound->start, bufferFirst, time);
        SoundEvent event;
        event.kind = SoundEvent::Kind::Started;
        event.sound = sound;
        event.onsetTime = sound->onsetTime;
        (void)fromCallback_.push(event);
        playing_[playingCount_++] = sound;
    }
}

void Mixer::mixChunk(float *out, std::int64_t chunkFirst, std::size_t chunkFrames, std::int64_t bufferFirst,
                     const PaStreamCallbackTimeInfo *time, bool xrun) noexcept
{
    const std::size_t channels = config_.streamChannels;
    const std::int64_t chunkEnd = chunkFirst + static_cast<std::int64_t>(chunkFrames);
    std::uint8_t *touched = touched_.get();
    bool reached = false;
    for (std::size_t i = 0; i < playingCount_;) {
        Sound *sound = playing_[i];
        std::int64_t stop = sound->start + sound->frames;
        if (sound->fadeStart >= 0) {
            stop = std::min(stop, sound->fadeStart + sound->fadeLength);
        }
        const std::int64_t from = std::max(sound->start + sound->mixed, chunkFirst);
        const std::int64_t to = std::min(stop, chunkEnd);
        if (to > from) {
            sound->xrun = sound->xrun || xrun;
            if (out != nullptr) {
                const auto count = static_cast<std::size_t>(to - from);
                const std::size_t columns = sound->columns;
                const std::size_t *map = sound->map.get();
                const float *source =
                    sound->samples.get() + static_cast<std::size_t>(from - sound->start) * columns;
                const auto offset = static_cast<std::size_t>(from - chunkFirst);
                float *target = out + offset * channels;
                std::uint8_t *marks = touched + offset * channels;
                if (sound->fadeStart < 0) {
                    for (std::size_t f = 0; f < count; ++f) {
                        for (std::size_t c = 0; c < columns; ++c) {
                            target[f * channels + map[c]] += source[f * columns + c];
                            marks[f * channels + map[c]] = 1;
                        }
                    }
                } else {
                    const std::int64_t fadeEnd = sound->fadeStart + sound->fadeLength;
                    const auto length = static_cast<double>(sound->fadeLength);
                    for (std::size_t f = 0; f < count; ++f) {
                        const std::int64_t frame = from + static_cast<std::int64_t>(f);
                        const auto gain = static_cast<float>(static_cast<double>(fadeEnd - frame) / length);
                        for (std::size_t c = 0; c < columns; ++c) {
                            target[f * channels + map[c]] += source[f * columns + c] * gain;
                            marks[f * channels + map[c]] = 1;
                        }
                    }
                }
                reached = true;
            }
            sound->mixed = to - sound->start;
        }
        if (sound->start + sound->mixed >= stop) {
            const SoundOutcome outcome = sound->fadeStart >= 0 ? SoundOutcome::Faded : SoundOutcome::Played;
            release(sound, outcome, stop, timeOf(stop, bufferFirst, time));
            playing_[i] = playing_[--playingCount_];
        } else {
            ++i;
        }
    }
    if (reached) {
        const std::size_t samples = chunkFrames * channels;
        for (std::size_t k = 0; k < samples; ++k) {
            if (touched[k] != 0) {
                touched[k] = 0;
                overs_ += std::fabs(out[k]) > 1.0f ? 1 : 0;
            }
        }
    }
}

void Mixer::publish(std::int64_t first, std::size_t frames, const PaStreamCallbackTimeInfo *time) noexcept
{
    const double unknown = std::numeric_limits<double>::quiet_NaN();
    // A sequence lock of sequentially consistent operations alone (no
    // fences, which ThreadSanitizer cannot follow): a reader that sees the
    // same even count before and after its loads read one buffer's values.
    const std::uint64_t serial = positionSerial_.load(std::memory_order_relaxed);
    positionSerial_.store(serial + 1);
    bufferFirst_.store(first);
    bufferFrames_.store(static_cast<std::int64_t>(frames));
    bufferDacTime_.store(time != nullptr ? time->outputBufferDacTime : unknown);
    callbackTime_.store(time != nullptr ? time->currentTime : unknown);
    oversPublished_.store(overs_);
    positionSerial_.store(serial + 2);
}

void Mixer::mixInto(float *interleaved, std::size_t frames, std::size_t streamChannels,
                    std::int64_t firstStreamFrame, const PaStreamCallbackTimeInfo *time,
                    PaStreamCallbackFlags flags) noexcept
{
    if (!valid_) {
        return;
    }
    const std::int64_t end = firstStreamFrame + static_cast<std::int64_t>(frames);
    // Sequentially consistent, and before the look into the queue: see place().
    handedEnd_.store(end, std::memory_order_seq_cst);
    latestBufferFrames_.store(static_cast<std::int64_t>(frames), std::memory_order_relaxed);
    receive();
    const std::uint64_t serial = sweepSerial_.load(std::memory_order_acquire);
    if (serial != sweptSerial_) {
        sweptSerial_ = serial;
        sweep();
    }
    takeRequests(firstStreamFrame, time);
    float *out = streamChannels == config_.streamChannels ? interleaved : nullptr;
    const bool xrun = (flags & kXrunFlags) != 0;
    for (std::int64_t chunkFirst = firstStreamFrame; chunkFirst < end;) {
        const auto chunk =
            static_cast<std::size_t>(std::min<std::int64_t>(end - chunkFirst, kMixChunkFrames));
        startDue(chunkFirst + static_cast<std::int64_t>(chunk), firstStreamFrame, time);
        mixChunk(out == nullptr
                     ? nullptr
                     : out + static_cast<std::size_t>(chunkFirst - firstStreamFrame) * streamChannels,
                 chunkFirst, chunk, firstStreamFrame, time, xrun);
        chunkFirst += static_cast<std::int64_t>(chunk);
    }
    publish(firstStreamFrame, frames, time);
}

} // namespace sono
