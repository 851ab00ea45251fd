// The mixer's control side: storage, schedules, cancels, stops and the
// reports, all on the interpreter's thread. Whatever the audio thread gives
// back is collected first by every call, so that reports are current and
// ended sounds' storage is freed here, never on the audio thread.
#include "mixer.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace sono {

namespace {

constexpr double kUnknownTime = std::numeric_limits<double>::quiet_NaN();

// Grows a vector ahead of an append, so that the append cannot throw once
// the sound is handed over.
template <typename T>
bool roomForOneMore(std::vector<T> &v)
{
    if (v.size() < v.capacity()) {
        return true;
    }
    try {
        v.reserve(v.capacity() * 2 + 64);
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

bool isFinal(SoundOutcome outcome)
{
    return outcome != SoundOutcome::Pending && outcome != SoundOutcome::Playing;
}

} // namespace

Mixer::Mixer(const MixerConfig &config)
    : config_(config), toCallback_(config.capacity), fromCallback_(config.capacity * 2 + 1)
{
    static_assert(std::atomic<double>::is_always_lock_free,
                  "a locking atomic could make the audio thread wait");
    const bool shaped = config.streamChannels > 0 && config.capacity > 0 &&
                        std::isfinite(config.sampleRate) && config.sampleRate > 0.0;
    if (!shaped || !toCallback_.valid() || !fromCallback_.valid()) {
        return;
    }
    pool_.reset(new (std::nothrow) Sound[config.capacity]);
    waiting_.reset(new (std::nothrow) Sound *[config.capacity]());
    playing_.reset(new (std::nothrow) Sound *[config.capacity]());
    touched_.reset(new (std::nothrow) std::uint8_t[kMixChunkFrames * config.streamChannels]());
    if (!pool_ || !waiting_ || !playing_ || !touched_) {
        return;
    }
    try {
        freeSlots_.reserve(config.capacity);
    } catch (const std::bad_alloc &) {
        return;
    }
    for (std::size_t i = config.capacity; i > 0; --i) {
        freeSlots_.push_back(&pool_[i - 1]);
    }
    valid_ = true;
}

// Everything still in flight is in the pool, which frees it; the audio
// thread no longer runs (the stream is closed before its mixer goes).
Mixer::~Mixer() = default;

MixerError Mixer::check(const void *planar, std::size_t frames, std::size_t columns,
                        const SoundRouting &routing) const
{
    if (planar == nullptr || frames == 0 || columns == 0) {
        return MixerError::InvalidSound;
    }
    if (!std::isfinite(routing.gain)) {
        return MixerError::InvalidGain;
    }
    if (routing.channels != nullptr) {
        if (routing.width != columns) {
            return MixerError::MapWidth;
        }
        for (std::size_t c = 0; c < columns; ++c) {
            if (routing.channels[c] >= config_.streamChannels) {
                return MixerError::ChannelOutOfRange;
            }
        }
    } else if (columns > config_.streamChannels) {
        return MixerError::ChannelOutOfRange;
    }
    if (frames > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return MixerError::InvalidFrame;
    }
    return MixerError::None;
}

std::int64_t Mixer::blockFrames() const noexcept
{
    return std::max(static_cast<std::int64_t>(config_.blockFrames),
                    latestBufferFrames_.load(std::memory_order_relaxed));
}

std::int64_t Mixer::resolve(StartAt at) const noexcept
{
    switch (at.kind) {
    case StartAt::Kind::Frame:
        return at.frame;
    case StartAt::Kind::Now:
        return handedEnd_.load(std::memory_order_seq_cst) + 2 * blockFrames();
    case StartAt::Kind::After:
        return std::max(at.frame, lastEnd_);
    }
    return -1;
}

Sound *Mixer::takeSlot()
{
    if (freeSlots_.empty()) {
        return nullptr;
    }
    Sound *sound = freeSlots_.back();
    freeSlots_.pop_back();
    return sound;
}

void Mixer::recycle(Sound *sound)
{
    sound->samples.reset();
    sound->map.reset();
    freeSlots_.push_back(sound); // never beyond the capacity reserved
}

ScheduleResult Mixer::schedule(const double *planar, std::size_t frames, std::size_t columns,
                               const SoundRouting &routing, StartAt at)
{
    return place(planar, frames, columns, routing, at);
}

ScheduleResult Mixer::schedule(const float *planar, std::size_t frames, std::size_t columns,
                               const SoundRouting &routing, StartAt at)
{
    return place(planar, frames, columns, routing, at);
}

template <typename Sample>
ScheduleResult Mixer::place(const Sample *planar, std::size_t frames, std::size_t columns,
                            const SoundRouting &routing, StartAt at)
{
    ScheduleResult result;
    if (!valid_) {
        result.error = MixerError::NoMemory;
        return result;
    }
    collect();
    if (ended_) {
        result.error = MixerError::Ended;
        return result;
    }
    result.error = check(planar, frames, columns, routing);
    if (result.error != MixerError::None) {
        return result;
    }
    const std::int64_t start = resolve(at);
    const auto length = static_cast<std::int64_t>(frames);
    if (start < 0 || start > std::numeric_limits<std::int64_t>::max() - length) {
        result.error = MixerError::InvalidFrame;
        return result;
    }
    const std::int64_t handed = handedEnd_.load(std::memory_order_seq_cst);
    if (start < handed) {
        result.error = MixerError::TooLate;
        result.neededFrame = handed;
        return result;
    }
    Sound *sound = takeSlot();
    if (sound == nullptr) {
        result.error = MixerError::Full;
        return result;
    }
    const bool sized = frames <= SIZE_MAX / sizeof(float) / columns;
    sound->samples.reset(
        sized ? hostAllocArray<float>(static_cast<std::int64_t>(frames * columns), "mixer_sound", __LINE__)
              : nullptr);
    sound->map.reset(
        hostAllocArray<std::size_t>(static_cast<std::int64_t>(columns), "mixer_sound", __LINE__));
    if (!sound->samples || !sound->map || !roomForOneMore(reports_) || !roomForOneMore(soundOf_)) {
        recycle(sound);
        result.error = MixerError::NoMemory;
        return result;
    }
    // Interleaved by the sound's own columns, the gain applied in double
    // before the one rounding to float.
    float *samples = sound->samples.get();
    for (std::size_t c = 0; c < columns; ++c) {
        const Sample *column = planar + c * frames;
        for (std::size_t f = 0; f < frames; ++f) {
            samples[f * columns + c] = static_cast<float>(static_cast<double>(column[f]) * routing.gain);
        }
        sound->map.get()[c] = routing.channels != nullptr ? routing.channels[c] : c;
    }
    sound->id = nextId_;
    sound->start = start;
    sound->frames = length;
    sound->columns = columns;
    sound->mixed = 0;
    sound->fadeStart = -1;
    sound->fadeLength = 0;
    sound->onsetTime = kUnknownTime;
    sound->xrun = false;
    sound->requests.store(0, std::memory_order_relaxed);
    sound->fadeFrames.store(0, std::memory_order_relaxed);
    sound->state.store(SoundState::Pending, std::memory_order_relaxed);
    // In flight are at most `capacity` sounds, so the queue has room.
    (void)toCallback_.push(sound);

    // The audio thread may have begun a buffer past the start between the
    // check above and the hand-over. Its store of the buffer's end comes
    // before its look into the queue, and the push before this load (both
    // sequentially consistent): a start at or after the end read here is
    // met in time. An earlier one is taken back unless it has already
    // started, which the audio thread does only at its exact frame.
    const std::int64_t handedAfter = handedEnd_.load(std::memory_order_seq_cst);
    if (start < handedAfter) {
        SoundState expected = SoundState::Pending;
        if (sound->state.compare_exchange_strong(expected, SoundState::Refused, std::memory_order_acq_rel) ||
            expected == SoundState::Refused) {
            // The slot comes back through the audio thread, marked Refused.
            result.error = MixerError::TooLate;
            result.neededFrame = handedAfter;
            return result;
        }
    }
    reports_.emplace_back(); // no allocation: room was made above
    soundOf_.push_back(sound);
    SoundReport &report = reports_.back();
    report.id = nextId_;
    report.startFrame = start;
    report.frames = length;
    report.outcome = SoundOutcome::Pending;
    report.onsetTime = kUnknownTime;
    report.endFrame = -1;
    report.endTime = kUnknownTime;
    report.xrun = false;
    result.id = nextId_++;
    result.startFrame = start;
    lastEnd_ = start + length;
    return result;
}

void Mixer::collect()
{
    SoundEvent event;
    while (fromCallback_.pop(event)) {
        takeEvent(event);
    }
}

void Mixer::takeEvent(const SoundEvent &event)
{
    Sound *sound = event.sound;
    const SoundState state = sound->state.load(std::memory_order_acquire);
    if (state == SoundState::Refused) {
        recycle(sound); // its schedule call refused it: no report
        return;
    }
    SoundReport &report = reports_[static_cast<std::size_t>(sound->id - 1)];
    if (event.kind == SoundEvent::Kind::Started) {
        report.onsetTime = event.onsetTime;
        report.outcome = SoundOutcome::Playing;
        return;
    }
    if (event.outcome != SoundOutcome::Pending) {
        report.outcome = event.outcome;
        report.onsetTime = event.onsetTime;
        report.endFrame = event.endFrame;
        report.endTime = event.endTime;
        report.xrun = event.xrun;
    }
    // Otherwise it never started: a cancel or a stop settled its report.
    soundOf_[static_cast<std::size_t>(sound->id - 1)] = nullptr;
    recycle(sound);
}

SoundReport *Mixer::reportFor(std::int64_t id)
{
    if (id < 1 || id >= nextId_) {
        return nullptr;
    }
    return &reports_[static_cast<std::size_t>(id - 1)];
}

void Mixer::finishReport(SoundReport &report, SoundOutcome outcome)
{
    report.outcome = outcome;
    report.onsetTime = kUnknownTime;
    report.endFrame = -1;
    report.endTime = kUnknownTime;
}

MixerError Mixer::cancel(std::int64_t id)
{
    collect();
    SoundReport *report = reportFor(id);
    if (report == nullptr) {
        return MixerError::NoSuchSound;
    }
    if (isFinal(report->outcome)) {
        return MixerError::AlreadyEnded;
    }
    Sound *sound = soundOf_[static_cast<std::size_t>(id - 1)];
    SoundState expected = SoundState::Pending;
    if (sound->state.compare_exchange_strong(expected, SoundState::Cancelled, std::memory_order_acq_rel)) {
        finishReport(*report, SoundOutcome::Cancelled);
        sweepSerial_.fetch_add(1, std::memory_order_release);
        return MixerError::None;
    }
    return expected == SoundState::Playing ? MixerError::AlreadyStarted : MixerError::AlreadyEnded;
}

MixerError Mixer::cancelWithFade(std::int64_t id, double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0.0) {
        return MixerError::InvalidFade;
    }
    const MixerError plain = cancel(id);
    if (plain != MixerError::AlreadyStarted) {
        return plain;
    }
    Sound *sound = soundOf_[static_cast<std::size_t>(id - 1)];
    if ((sound->requests.load(std::memory_order_relaxed) & kRequestFade) != 0) {
        return MixerError::None; // the first fade holds
    }
    // A fade longer than any sound ends with the sound; the bound keeps the
    // conversion defined.
    const double frames = std::min(std::round(seconds * config_.sampleRate), 9.0e18);
    sound->fadeFrames.store(static_cast<std::int64_t>(frames), std::memory_order_relaxed);
    sound->requests.fetch_or(kRequestFade, std::memory_order_release);
    return MixerError::None;
}

StopCounts Mixer::stop()
{
    StopCounts counts;
    collect();
    for (std::int64_t id = firstUnfinished_; id < nextId_; ++id) {
        SoundReport &report = reports_[static_cast<std::size_t>(id - 1)];
        if (isFinal(report.outcome)) {
            continue;
        }
        Sound *sound = soundOf_[static_cast<std::size_t>(id - 1)];
        SoundState expected = SoundState::Pending;
        if (sound->state.compare_exchange_strong(expected, SoundState::Dropped, std::memory_order_acq_rel)) {
            finishReport(report, SoundOutcome::NeverReached);
            ++counts.dropped;
        } else if (expected == SoundState::Playing) {
            sound->requests.fetch_or(kRequestCut, std::memory_order_release);
            ++counts.cut;
        }
    }
    sweepSerial_.fetch_add(1, std::memory_order_release);
    return counts;
}

bool Mixer::playedAllUpTo(std::int64_t id)
{
    collect();
    while (firstUnfinished_ < nextId_ &&
           isFinal(reports_[static_cast<std::size_t>(firstUnfinished_ - 1)].outcome)) {
        ++firstUnfinished_;
    }
    return firstUnfinished_ > id;
}

const SoundReport *Mixer::report(std::int64_t id)
{
    collect();
    return reportFor(id);
}

const std::vector<SoundReport> &Mixer::reports()
{
    collect();
    return reports_;
}

MixerPosition Mixer::position() const noexcept
{
    MixerPosition p;
    for (;;) {
        const std::uint64_t before = positionSerial_.load();
        if ((before & 1U) != 0) {
            continue; // the audio thread is rewriting it: a few stores
        }
        p.bufferFirstFrame = bufferFirst_.load();
        p.bufferFrames = bufferFrames_.load();
        p.bufferDacTime = bufferDacTime_.load();
        p.callbackTime = callbackTime_.load();
        p.overs = oversPublished_.load();
        if (positionSerial_.load() == before) {
            break;
        }
    }
    p.handedEnd = handedEnd_.load(std::memory_order_seq_cst);
    return p;
}

void Mixer::streamEnded()
{
    if (!valid_ || ended_) {
        return;
    }
    collect();
    const MixerPosition last = position();
    const double endTime =
        last.bufferFirstFrame < 0
            ? kUnknownTime
            : last.bufferDacTime +
                  static_cast<double>(last.handedEnd - last.bufferFirstFrame) / config_.sampleRate;
    for (std::int64_t id = firstUnfinished_; id < nextId_; ++id) {
        SoundReport &report = reports_[static_cast<std::size_t>(id - 1)];
        if (isFinal(report.outcome)) {
            continue;
        }
        const Sound *sound = soundOf_[static_cast<std::size_t>(id - 1)];
        if (sound->state.load(std::memory_order_acquire) == SoundState::Playing) {
            report.outcome = SoundOutcome::Cut;
            report.endFrame = last.handedEnd;
            report.endTime = endTime;
            report.xrun = sound->xrun;
        } else {
            finishReport(report, SoundOutcome::NeverReached);
        }
    }
    ended_ = true;
}

} // namespace sono
