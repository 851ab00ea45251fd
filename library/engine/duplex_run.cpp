/*
 * Prepares the record that duplexCallback works on and turns its counters into a report. A prepare
 * function checks the setup, allocates a DuplexRun, has shapeRun fill in the channel maps and
 * widths, and hands out the run with the StreamShape to open. A matrix run gets its capture buffer
 * at once; a block run only notes its queue length, and makeQueues allocates the rings.
 * describeStream resets the report and must come before countStream, which reads the sample rate
 * and the two clock readings it left. The run owns what its destructor frees, so it has to outlive
 * the last callback.
 */
#include "duplex_run.hpp"

#include "frame_ring.hpp"
#include "stream_mixer.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace sono {

namespace {

// Callers multiply two ints in 64 bits first, so the product itself cannot overflow before it is
// compared.
bool fitsIn32Bits(std::int64_t product) { return product <= INT32_MAX; }

// The device channels (from 0) of `columns` columns as `map` (from 1) names
// them, and the stream's width: the highest channel named. False for a map
// that is not one.
bool readMap(const int *map, int columns, int *channels, int *streamWidth)
{
    // `channels` stays unwritten here; shapeRun then leaves the record's map null, which means
    // column k on channel k.
    if (map == nullptr) {
        *streamWidth = columns;
        return true;
    }
    // Checked before the loop, which writes one entry of `channels` per column.
    if (columns > SONO_MAX_MAPPED_CHANNELS) {
        return false;
    }
    int highest = 0;
    for (int k = 0; k < columns; ++k) {
        // Channels count from 1 and may be named once only: the search covers just the entries
        // before k. The map {3, 1} gives channels {2, 0} and a width of 3, so the stream also
        // carries channel 2, which no column uses; {2, 2} is refused at its second entry.
        if (map[k] < 1 || std::find(map, map + k, map[k]) != map + k) {
            return false;
        }
        channels[k] = map[k] - 1;
        highest = std::max(highest, map[k]);
    }
    *streamWidth = highest;
    return true;
}

SuggestedLatency latencyOf(const sonoStreamOptions *options)
{
    if (options == nullptr || options->latency == SONO_LATENCY_LOW) {
        return {};
    }
    if (options->latency == SONO_LATENCY_HIGH) {
        return {SuggestedLatency::Kind::High, 0.0};
    }
    return {SuggestedLatency::Kind::Seconds, options->latencySeconds};
}

// The stream clock's time `at` on the system's clock; NaN where PortAudio
// gave no time for it or for the start.
double onSystemClock(double at, const DuplexRun &run)
{
    // PortAudio leaves a time at 0 when it has none, so zero cannot be taken as a moment.
    if (at <= 0.0 || run.streamTimeAtStart <= 0.0) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    // With a stream time of 100.0 s at the start and `at` 100.25, the result is startedAt plus
    // 0.25 s. A time before the start gives an earlier moment in the same way.
    return run.startedAt + (at - run.streamTimeAtStart);
}

// Acquire load, paired with the callback's release stores, because the report may be taken while
// the stream is running.
template <typename T>
T loaded(const T &value)
{
    return __atomic_load_n(&value, __ATOMIC_ACQUIRE);
}

// Called only for block streams. A side without a queue keeps the report's zeros. The counts are
// loaded one by one, so on a running stream they may be a buffer apart from each other.
void countQueues(const DuplexRecord &record, sonoStreamReport *report)
{
    const QueueCounts &counts = record.queues;
    report->blockStream = 1;
    if (const FrameRing *out = record.outQueue) {
        report->written = static_cast<long long>(out->framesWritten());
        report->queued = static_cast<long long>(out->readable());
    }
    if (const FrameRing *in = record.inQueue) {
        report->unread = static_cast<long long>(in->readable());
    }
    report->firstWritten = loaded(counts.firstWritten);
    report->starved = loaded(counts.starved);
    report->firstStarved = loaded(counts.firstStarved);
    report->dropped = loaded(counts.dropped);
    report->firstDropped = loaded(counts.firstDropped);
}

} // namespace

// The play buffer is freed only when the run owns it, while the capture buffer and the queues are
// the run's in every case. The callback reaches all of these through the record, so the last
// reference may go only when no callback can run any more.
DuplexRun::~DuplexRun()
{
    if (play != nullptr && ownsPlay) {
        MyHeapFree(const_cast<float *>(play), source, __LINE__);
    }
    if (capture != nullptr) {
        MyHeapFree(capture, source, __LINE__);
    }
    delete record.outQueue;
    delete record.inQueue;
    delete mixer;
}

// Creates a ring for each side that has columns and leaves the other pointer null, which the
// callback reads as a side without a queue. On failure a ring already made stays in the record,
// where the destructor frees it. Has to run before the stream starts, since fedByQueues decides by
// these pointers how the callback behaves.
bool DuplexRun::makeQueues(std::size_t capacityFrames)
{
    try {
        for (auto [columns, queue] : {std::pair{record.outChannels, &record.outQueue},
                                      std::pair{record.inChannels, &record.inQueue}}) {
            if (columns > 0) {
                *queue = new FrameRing(capacityFrames, static_cast<std::size_t>(columns), source);
                // The ring is stored before it is tested, so one that is not valid is still
                // released with the run.
                if (!(*queue)->valid()) {
                    return false;
                }
            }
        }
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

namespace {

// What every run on the core shares: the channel maps read into the run,
// the record's widths, and the stream's shape. False for a map that is not one.
// A negative count is a side the stream has, with no columns: PortAudio
// refuses its channel count.
struct RunSides {
    int outChannels;
    int outDevice;
    int inChannels;
    int inDevice;
    int sampleRate;
    int outColumns() const { return std::max(outChannels, 0); }
    int inColumns() const { return std::max(inChannels, 0); }
};

// Writes `shape` only when both maps are good. The record's maps point at the run's own copies,
// from 0, and not at the caller's options.
bool shapeRun(const RunSides &sides, const sonoStreamOptions *options, const EngineDefaults &defaults,
              DuplexRun &run, StreamShape *shape)
{
    DuplexRecord &record = run.record;
    int outWidth = 0;
    int inWidth = 0;
    const int *outMap = options != nullptr ? options->outChannelMap : nullptr;
    const int *inMap = options != nullptr ? options->inChannelMap : nullptr;
    if (!readMap(outMap, sides.outColumns(), run.outMap, &outWidth) ||
        !readMap(inMap, sides.inColumns(), run.inMap, &inWidth)) {
        return false;
    }
    run.source = defaults.source;
    record.outChannels = sides.outColumns();
    record.inChannels = sides.inColumns();
    record.outMap = outMap != nullptr ? run.outMap : nullptr;
    record.inMap = inMap != nullptr ? run.inMap : nullptr;
    record.outStreamChannels = outWidth;
    record.inStreamChannels = inWidth;

    const SuggestedLatency latency = latencyOf(options);
    *shape = StreamShape{};
    // Presence is taken from the raw count and width from the clamped columns: a count of -1
    // yields a side that is present with width 0.
    shape->input = {sides.inChannels != 0, sides.inDevice, inWidth, latency};
    shape->output = {sides.outChannels != 0, sides.outDevice, outWidth, latency};
    shape->sampleRate = static_cast<double>(sides.sampleRate);
    // A negative block size becomes 0, with which PortAudio chooses the buffer length itself.
    shape->framesPerBuffer = options == nullptr || options->blockSize == SONO_BLOCK_SIZE_DEFAULT
                                 ? defaults.framesPerBuffer
                                 : static_cast<unsigned long>(std::max(options->blockSize, 0));
    shape->flags = defaults.flags;
    shape->callback = duplexCallback;
    return true;
}

} // namespace

// Prepares a stream over matrices. `run` is emptied first and set only at the end, so after any
// error it is null. Counts are compared with 0 rather than tested for being positive, so a
// negative one passes through to PortAudio.
PaError prepareDuplexRun(const sonoStreamSetup &setup, const sonoStreamOptions *options,
                         const EngineDefaults &defaults, std::shared_ptr<DuplexRun> *run, StreamShape *shape)
{
    run->reset();
    if (setup.frames < 1 || (setup.outChannels != 0 && setup.playSamples == nullptr)) {
        return paBadBufferPtr;
    }
    if (setup.outChannels == 0 && setup.inChannels == 0) {
        return paInvalidChannelCount;
    }
    const bool loop = options != nullptr && options->loop != 0;
    // Looping is for play alone: a recording has a fixed number of frames and could not follow an
    // endless play.
    if (loop && (setup.inChannels != 0 || setup.outChannels == 0)) {
        return paInvalidFlag;
    }
    const int outColumns = std::max(setup.outChannels, 0);
    const int inColumns = std::max(setup.inChannels, 0);
    const std::int64_t captured = static_cast<std::int64_t>(setup.frames) * inColumns;
    const std::int64_t played = static_cast<std::int64_t>(setup.frames) * outColumns;
    // For example, 300,000,000 frames of 8 columns make 2,400,000,000 samples, above INT32_MAX,
    // and are refused before anything is allocated.
    if (!fitsIn32Bits(captured) || !fitsIn32Bits(played)) {
        return paInsufficientMemory;
    }
    std::shared_ptr<DuplexRun> made = newStreamRecord<DuplexRun>();
    if (!made) {
        return paInsufficientMemory;
    }
    made->play = setup.playSamples;
    // Comes before the capture buffer is allocated because it sets the run's `source`, which the
    // destructor passes when freeing that buffer.
    if (!shapeRun({setup.outChannels, setup.outDevice, setup.inChannels, setup.inDevice, setup.sampleRate},
                  options, defaults, *made, shape)) {
        return paInvalidChannelCount;
    }
    if (captured > 0) {
        made->capture = hostAllocArray<float>(captured, defaults.source, __LINE__);
        if (made->capture == nullptr) {
            return paInsufficientMemory;
        }
        // Frames the stream never reaches, after an early stop for instance, then read as silence.
        std::fill_n(made->capture, captured, 0.0f);
    }
    DuplexRecord &record = made->record;
    record.play = made->play;
    record.capture = made->capture;
    record.frames = setup.frames;
    record.loop = loop ? 1 : 0;
    *run = std::move(made);
    return paNoError;
}

// Prepares a block stream. Unlike prepareDuplexRun, it treats a negative count as an absent side,
// so long as the other side has channels. The record's `frames` is not set, as the queues take the
// place of the matrices.
PaError prepareBlockRun(const sonoBlockStreamSetup &setup, const sonoStreamOptions *options,
                        const EngineDefaults &defaults, std::shared_ptr<DuplexRun> *run, StreamShape *shape)
{
    run->reset();
    if (setup.outChannels <= 0 && setup.inChannels <= 0) {
        return paInvalidChannelCount;
    }
    if (options != nullptr && options->loop != 0) {
        return paInvalidFlag;
    }
    if (setup.sampleRate <= 0) {
        return paInvalidSampleRate; // as PortAudio would answer, before a queue is sized by it
    }
    const double frames = setup.queueSeconds * setup.sampleRate;
    // Written as a negation so that NaN is refused too. Half a second at 48000 Hz gives 24000
    // frames.
    if (!(frames >= 1.0)) {
        return paBadBufferPtr;
    }
    // Beyond this, no queue of floats fits an allocation's byte count.
    if (frames > static_cast<double>(INT64_MAX / SONO_MAX_MAPPED_CHANNELS / 4)) {
        return paInsufficientMemory;
    }
    // Fractions of a frame are dropped; the bounds above keep the conversion in range.
    const auto capacity = static_cast<std::size_t>(frames);
    std::shared_ptr<DuplexRun> made = newStreamRecord<DuplexRun>();
    if (!made) {
        return paInsufficientMemory;
    }
    const RunSides sides{std::max(setup.outChannels, 0), setup.outDevice, std::max(setup.inChannels, 0),
                         setup.inDevice, setup.sampleRate};
    if (!shapeRun(sides, options, defaults, *made, shape)) {
        return paInvalidChannelCount;
    }
    made->queueFrames = capacity;
    *run = std::move(made);
    return paNoError;
}

// Frame numbers start at -1 because 0 is a real frame, and the onsets at NaN because no number
// could mean "unknown".
sonoStreamReport emptyReport()
{
    sonoStreamReport report{};
    report.firstXrun = -1;
    report.onset = std::numeric_limits<double>::quiet_NaN();
    report.inputOnset = std::numeric_limits<double>::quiet_NaN();
    report.firstXrunFrame = -1;
    report.firstWritten = -1;
    report.firstStarved = -1;
    report.firstDropped = -1;
    return report;
}

void describeStream(const StreamSession &session, DuplexRun &run, sonoStreamReport *report)
{
    *report = emptyReport();
    if (const PaStreamInfo *info = Pa_GetStreamInfo(session.stream())) {
        report->inputLatency = info->inputLatency;
        report->outputLatency = info->outputLatency;
        report->sampleRate = info->sampleRate;
    }
    if (const PaHostApiInfo *api = Pa_GetHostApiInfo(session.hostApi())) {
        if (api->name != nullptr) {
            // The report was zeroed just above, so the byte left out here ends the string even
            // when the name is cut.
            std::strncpy(report->hostApi, api->name, sizeof report->hostApi - 1);
        }
    }
    report->blockSize = static_cast<int>(session.framesPerBuffer());
    report->requestedInputLatency = session.requestedInputLatency();
    report->requestedOutputLatency = session.requestedOutputLatency();
    // The two clocks read together, right after the start, so that
    // PortAudio's times of the stream can be told on the system's.
    run.streamTimeAtStart = Pa_GetStreamTime(session.stream());
    run.startedAt =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    report->started = run.startedAt;
}

void countStream(const DuplexRun &run, sonoStreamReport *report)
{
    const DuplexRecord &record = run.record;
    // Read first: its acquire load of frameIndex makes the first buffer's times, written before
    // that index was stored, visible to the onset code below.
    const std::int64_t moved = framesMoved(record);
    report->framesMoved = moved;
    // The int fields stop at INT32_MAX, about 12.4 hours at 48000 Hz; framesMoved and
    // firstXrunFrame carry the full values.
    report->frames = static_cast<int>(std::min<std::int64_t>(moved, INT32_MAX));
    report->underflows = __atomic_load_n(&record.underflows, __ATOMIC_ACQUIRE);
    report->overflows = __atomic_load_n(&record.overflows, __ATOMIC_ACQUIRE);
    const std::int64_t firstXrun = __atomic_load_n(&record.firstXrun, __ATOMIC_ACQUIRE);
    report->firstXrun = static_cast<int>(std::min<std::int64_t>(firstXrun, INT32_MAX));
    report->outChannels = record.outChannels;
    report->inChannels = record.inChannels;
    report->outChannelsMapped = record.outMap != nullptr ? 1 : 0;
    report->inChannelsMapped = record.inMap != nullptr ? 1 : 0;
    // Channels go back to counting from 1, so a stored {2, 0} is reported as 3 and 1. Without a
    // map the columns can outnumber the report's entries, hence the second bound.
    for (int k = 0; k < record.outChannels && k < SONO_MAX_MAPPED_CHANNELS; ++k) {
        report->outChannelMap[k] = (record.outMap != nullptr ? record.outMap[k] : k) + 1;
    }
    for (int k = 0; k < record.inChannels && k < SONO_MAX_MAPPED_CHANNELS; ++k) {
        report->inChannelMap[k] = (record.inMap != nullptr ? record.inMap[k] : k) + 1;
    }
    // The first buffer's times are published with its frames; they mean
    // nothing on a device without a clock.
    if (moved > 0 && ranAtItsClock(record, report->sampleRate)) {
        if (record.outChannels > 0) {
            report->onset = onSystemClock(record.firstOutputTime, run);
        }
        if (record.inChannels > 0) {
            report->inputOnset = onSystemClock(record.firstInputTime, run);
        }
    }
    report->passes = passesPlayed(record);
    report->loop = record.loop;
    report->firstXrunFrame = firstXrun;
    if (fedByQueues(record)) {
        countQueues(record, report);
    }
}

} // namespace sono
