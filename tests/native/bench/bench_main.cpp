// Runs the benchmarks, then prints how each measure compares with its goal:
// a conversion within 1.5 times a copy of its output bytes, the playback
// callback below 1 % of a buffer's real-time length, and the mixer's
// callback as fast with 10,000 sounds waiting as with one.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Console output as usual, keeping each run's time per iteration in ns.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    // Stores the times before handing the runs on for printing. Entries gather over successive
    // calls, and a later run with the same name replaces the earlier one.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            // Failed runs are left out, and of the aggregates only the median is kept. Its
            // adjusted time is in the benchmark's own unit, so dividing by the unit's multiplier
            // gives seconds: 5 us is 5 / 1e6 * 1e9 = 5000 ns.
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                // The accumulated time covers all iterations: 0.002 s over 1000 of them is 2000 ns
                // each.
                const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
                nanoseconds[run.benchmark_name()] = seconds * 1e9;
            } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                // Kept under the name the repetitions share, with _median.
                nanoseconds[run.benchmark_name()] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> nanoseconds;
};

void printRatio(const RecordingReporter &r, const std::string &measure, const std::string &baseline)
{
    const auto a = r.nanoseconds.find(measure);
    const auto b = r.nanoseconds.find(baseline);
    // A benchmark that was filtered out or failed has no entry, and its line is then skipped.
    // Using find also avoids inserting a zero that would become a divisor.
    if (a == r.nanoseconds.end() || b == r.nanoseconds.end()) {
        return;
    }
    std::printf("  %-34s / %-34s = %5.2f\n", measure.c_str(), baseline.c_str(), a->second / b->second);
}

} // namespace

int main(int argc, char **argv)
{
    // Initialize removes the flags it recognises from argv, so whatever is left for the next check
    // is an unknown argument.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RecordingReporter reporter;
    // Has to finish before the tables below, which read only what the reporter has stored.
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nConversion time over copying the same output bytes (goal at 1e7: <= 1.5):\n");
    // These sizes must match the arguments registered in sizes(), since they form part of the
    // names looked up.
    for (const char *n : {"1000", "100000", "10000000"}) {
        const std::string size = n;
        printRatio(reporter, "DoubleToSample/" + size, "CopyFloatsIntoNewBlock/" + size);
        printRatio(reporter, "DoubleToSample/" + size, "CopyFloatsIntoWarmBlock/" + size);
        printRatio(reporter, "SampleToDouble/" + size, "CopyDoublesIntoNewBlock/" + size);
        printRatio(reporter, "SampleToDouble/" + size, "CopyDoublesIntoWarmBlock/" + size);
    }
    // One buffer lasts 256 / 48000 s, about 5,333,333 ns, so a callback of 5,333 ns shows as 0.1
    // %.
    const double bufferNs = 256.0 / 48000.0 * 1e9;
    std::printf("\nCallback time per 256-frame buffer, share of its 5.33 ms at 48 kHz (goal < 1 %%):\n");
    for (const char *name :
         {"PlayCallbackStereo", "PlayCallbackStereoSilence", "PlayCallbackEightChannels"}) {
        const auto found = reporter.nanoseconds.find(name);
        if (found != reporter.nanoseconds.end()) {
            std::printf("  %-28s %9.1f ns = %.4f %%\n", name, found->second,
                        100.0 * found->second / bufferNs);
        }
    }
    const std::string waiting = "MixerCallbackWaiting/";
    // The library appends this suffix for fixed iterations, repetitions and the median. It must
    // match the benchmark's registration exactly, or the ratio is silently not printed.
    const std::string repeated = "/iterations:20000/repeats:5_median";
    std::printf(
        "\nMixer callback per 256-frame stereo buffer, one sound playing (goal: 10,000 waiting within "
        "10 %% of 1):\n");
    // Meeting the goal means a ratio of at most 1.10.
    printRatio(reporter, waiting + "10000" + repeated, waiting + "1" + repeated);
    const auto schedule = reporter.nanoseconds.find("MixerScheduleTenthSecond");
    if (schedule != reporter.nanoseconds.end()) {
        std::printf("\nOne schedule of a 0.1 s stereo sound (goal well under 1 ms): %.1f us\n",
                    schedule->second / 1e3);
    }
    benchmark::Shutdown();
    // The goals are only printed: a ratio beyond its goal does not change the exit code.
    return 0;
}
