// The mixer's costs: its callback part per 256-frame stereo buffer with one
// sound playing and 1 or 10,000 sounds waiting (the goal: within 10 % of
// each other), and one schedule of a 0.1 s stereo sound (goal: well under
// 1 ms).
#include "mixer.hpp"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr std::size_t kChannels = 2;
constexpr std::size_t kBlock = 256;
constexpr double kRate = 48000.0;
// Each run is this many buffers long, so that the playing sound lasts it.
constexpr std::int64_t kBuffers = 20000;

sono::MixerConfig config()
{
    sono::MixerConfig c;
    c.streamChannels = kChannels;
    c.sampleRate = kRate;
    c.blockFrames = kBlock;
    c.capacity = 16384;
    return c;
}

std::vector<double> tone(std::size_t frames)
{
    std::vector<double> y(frames * kChannels);
    for (std::size_t i = 0; i < y.size(); ++i) {
        y[i] = static_cast<double>(i % 977) / 4096.0;
    }
    return y;
}

void mixWithWaiting(benchmark::State &state)
{
    const auto waiting = state.range(0);
    sono::Mixer mixer(config());
    const std::size_t length = static_cast<std::size_t>(kBuffers) * kBlock + kBlock;
    const std::vector<double> playing = tone(length);
    (void)mixer.schedule(playing.data(), length, kChannels, {}, sono::StartAt::at(0));
    const std::vector<double> blip = tone(1);
    // Beyond the run's end, in an order that makes the heap work.
    for (std::int64_t s = 0; s < waiting; ++s) {
        const std::int64_t at = (kBuffers + 10) * static_cast<std::int64_t>(kBlock) + (s * 7919) % 100000;
        (void)mixer.schedule(blip.data(), 1, 1, {}, sono::StartAt::at(at));
    }
    std::vector<float> out(kBlock * kChannels, 0.0f);
    PaStreamCallbackTimeInfo time{};
    std::int64_t frame = 0;
    for (auto _ : state) {
        time.outputBufferDacTime = static_cast<double>(frame) / kRate;
        mixer.mixInto(out.data(), kBlock, kChannels, frame, &time, 0);
        benchmark::ClobberMemory();
        frame += static_cast<std::int64_t>(kBlock);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kBlock));
}

void scheduleTenthOfASecond(benchmark::State &state)
{
    sono::Mixer mixer(config());
    const std::size_t frames = 4800;
    const std::vector<double> y = tone(frames);
    std::vector<float> out(kBlock * 32 * kChannels, 0.0f);
    std::int64_t frame = 0;
    for (auto _ : state) {
        const sono::ScheduleResult r = mixer.schedule(y.data(), frames, kChannels, {}, sono::StartAt::now());
        benchmark::DoNotOptimize(r.id);
        // Play it out (untimed), so that the next schedule frees it.
        state.PauseTiming();
        for (int b = 0; b < 2; ++b) {
            mixer.mixInto(out.data(), kBlock * 32, kChannels, frame, nullptr, 0);
            frame += static_cast<std::int64_t>(kBlock) * 32;
        }
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(mixWithWaiting)
    ->Name("MixerCallbackWaiting")
    ->Arg(1)
    ->Arg(10000)
    ->Iterations(kBuffers)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kNanosecond);
BENCHMARK(scheduleTenthOfASecond)->Name("MixerScheduleTenthSecond")->Unit(benchmark::kMicrosecond);
