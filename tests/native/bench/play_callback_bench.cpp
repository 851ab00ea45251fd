// The playback callback's cost per 256-frame buffer, against the buffer's
// real-time length at 48 kHz (5.33 ms).
#include "sonocore.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr unsigned long kFrames = 256;

void runCallback(benchmark::State &state, int channels, bool silent)
{
    const int soundFrames = 48000 * 10;
    std::vector<float> planar(static_cast<std::size_t>(soundFrames * channels));
    for (std::size_t i = 0; i < planar.size(); ++i) {
        planar[i] = static_cast<float>(i % 977) / 977.0f;
    }
    std::vector<float> output(kFrames * static_cast<unsigned long>(channels));
    paPlayData data{planar.data(), silent ? soundFrames : 0, static_cast<int>(planar.size()), channels};
    for (auto _ : state) {
        benchmark::DoNotOptimize(paPlayCallback(nullptr, output.data(), kFrames, nullptr, 0, &data));
        benchmark::ClobberMemory();
        // Start the sound over before it ends, so that every buffer carries
        // sound (or, for the silent case, none).
        if (!silent && data.frameIndex > soundFrames - static_cast<int>(kFrames)) {
            data.frameIndex = 0;
        } else if (silent) {
            data.frameIndex = soundFrames;
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kFrames));
}

void PlayCallbackStereo(benchmark::State &state) { runCallback(state, 2, false); }
void PlayCallbackStereoSilence(benchmark::State &state) { runCallback(state, 2, true); }
void PlayCallbackEightChannels(benchmark::State &state) { runCallback(state, 8, false); }

} // namespace

BENCHMARK(PlayCallbackStereo)->Unit(benchmark::kNanosecond);
BENCHMARK(PlayCallbackStereoSilence)->Unit(benchmark::kNanosecond);
BENCHMARK(PlayCallbackEightChannels)->Unit(benchmark::kNanosecond);
