// The test signal's two costs a user waits for: writing it (ondrel-durud signal) and analysing a recording of it
// (everything measure --test-signal does between reading the files and writing the results).
#include "Commands.h"
#include "TestSignalMeasurement.h"

#include "estimation/TestSignal.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <random>
#include <sstream>

namespace
{
using Service::TestSignal;

// The default signal (48 kHz, 2 s steps) through tanh(3x) one sample late, with noise 60 dB below full scale.
const ondrel_cli::Recording& recording()
{
    static const ondrel_cli::Recording kRecording = [] {
        ondrel_cli::Recording r;
        r.sampleRate = 48000.0;
        r.x = TestSignal::generate(TestSignal::layout(r.sampleRate));
        r.y.assign(r.x.size(), 0.0f);
        std::mt19937 random(7);
        std::normal_distribution<double> noise(0.0, 1e-3);
        for (std::size_t n = 1; n < r.x.size(); ++n)
            r.y[n] = static_cast<float>(std::tanh(3.0 * r.x[n - 1]) + noise(random));
        r.totalLength = static_cast<std::int64_t>(r.x.size());
        r.success = true;
        return r;
    }();
    return kRecording;
}

// CPU time of every thread of the process: the analysis runs on a worker thread and the estimation on several, so
// the figure that a busy machine does not inflate is the process's CPU time per run.
double processCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

void analyseRecording(benchmark::State& state)
{
    const auto& r = recording();
    std::ostringstream quiet;
    ondrel_cli::ProgressLine progress(quiet, false);
    double cpuSeconds = 0.0;
    for (auto _ : state)
    {
        const double before = processCpuSeconds();
        auto result = ondrel_cli::TestSignalMeasurement::measure(r, ondrel_cli::EstimationSettings {}, progress);
        cpuSeconds += processCpuSeconds() - before;
        if (! result.success)
            state.SkipWithError("the analysis failed");
        benchmark::DoNotOptimize(result);
    }
    state.counters["process_cpu_ms"] = 1000.0 * cpuSeconds / static_cast<double>(state.iterations());
}
BENCHMARK(analyseRecording)->Unit(benchmark::kMillisecond)->UseRealTime();

void writeSignal(benchmark::State& state)
{
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("ondrel-signal", "");
    folder.createDirectory();
    std::ostringstream out, err;
    ondrel_cli::CommandContext context { folder, out, err, false };
    for (auto _ : state)
        if (ondrel_cli::runCommandLine({ "signal", "-o", "test.wav" }, context) != ondrel_cli::kExitOk)
            state.SkipWithError("signal failed");
    folder.deleteRecursively();
}
BENCHMARK(writeSignal)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
