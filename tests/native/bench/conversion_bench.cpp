// The conversions against copying the same output bytes: each writes a new
// block of the host's heap, so both sides pay the same allocation and first
// touch of its pages; a copy into a block reused across iterations shows
// the pure copy cost beside them.
#include "sonocore.h"
#include "sonohost.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr char kTag[] = "bench";

template <typename T>
std::vector<T> ramp(std::int64_t n)
{
    std::vector<T> values(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = static_cast<T>(static_cast<double>(i % 1000) / 1000.0 - 0.5);
    }
    return values;
}

void DoubleToSample(benchmark::State &state)
{
    const auto input = ramp<double>(state.range(0));
    const int n = static_cast<int>(input.size());
    for (auto _ : state) {
        float *samples = convertDoubleToSample(input.data(), n);
        benchmark::DoNotOptimize(samples);
        benchmark::ClobberMemory();
        MyHeapFree(samples, kTag, __LINE__);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * static_cast<std::int64_t>(sizeof(float)));
}

void SampleToDouble(benchmark::State &state)
{
    const auto input = ramp<float>(state.range(0));
    const int n = static_cast<int>(input.size());
    for (auto _ : state) {
        double *doubles = convertSampleToDouble(input.data(), n);
        benchmark::DoNotOptimize(doubles);
        benchmark::ClobberMemory();
        MyHeapFree(doubles, kTag, __LINE__);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * static_cast<std::int64_t>(sizeof(double)));
}

// A memcpy of the bytes that the conversion writes, into a new block.
template <typename Out>
void CopyIntoNewBlock(benchmark::State &state)
{
    const auto source = ramp<Out>(state.range(0));
    const std::size_t bytes = source.size() * sizeof(Out);
    for (auto _ : state) {
        void *block = MyHeapAlloc(bytes, kTag, __LINE__);
        std::memcpy(block, source.data(), bytes);
        benchmark::DoNotOptimize(block);
        benchmark::ClobberMemory();
        MyHeapFree(block, kTag, __LINE__);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

// The same copy into one block reused by every iteration.
template <typename Out>
void CopyIntoWarmBlock(benchmark::State &state)
{
    const auto source = ramp<Out>(state.range(0));
    std::vector<Out> target(source.size());
    const std::size_t bytes = source.size() * sizeof(Out);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

void sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(1000)->Arg(100000)->Arg(10000000)->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK(DoubleToSample)->Apply(sizes);
BENCHMARK(CopyIntoNewBlock<float>)->Name("CopyFloatsIntoNewBlock")->Apply(sizes);
BENCHMARK(CopyIntoWarmBlock<float>)->Name("CopyFloatsIntoWarmBlock")->Apply(sizes);
BENCHMARK(SampleToDouble)->Apply(sizes);
BENCHMARK(CopyIntoNewBlock<double>)->Name("CopyDoublesIntoNewBlock")->Apply(sizes);
BENCHMARK(CopyIntoWarmBlock<double>)->Name("CopyDoublesIntoWarmBlock")->Apply(sizes);
