#include "AllocationCounter.h"

#include "estimation/CaptureDiagnostics.h"
#include "estimation/LatencyEstimation.h"
#include "estimation/TransferFunctionCaptureService.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <random>
#include <vector>

namespace
{
using Capture = Service::TransferFunctionCaptureService;

struct Signals
{
    std::vector<double> x;
    std::vector<double> y;
};

// The longest capture: a full-scale 997 Hz sine at 48 kHz through a tanh soft clipper, with a little
// noise on the device output. About 5400 monotonic runs.
const Signals& longCapture()
{
    static const Signals kSignals = [] {
        Signals s;
        const std::size_t n = 131072;
        s.x.resize(n);
        s.y.resize(n);
        std::mt19937_64 random(997);
        std::normal_distribution<double> noise(0.0, 1e-3);
        const double pi = std::acos(-1.0);
        for (std::size_t k = 0; k < n; ++k)
        {
            s.x[k] = std::sin(2.0 * pi * 997.0 * static_cast<double>(k) / 48000.0);
            s.y[k] = std::tanh(2.0 * s.x[k]) + noise(random);
        }
        return s;
    }();
    return kSignals;
}

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

void runJob(benchmark::State& state, std::uint8_t strategy)
{
    const Signals& signals = longCapture();
    std::size_t peakExtra = 0;
    double cpuSeconds = 0.0;
    for (auto _ : state)
    {
        const double cpuBefore = processCpuSeconds();
        const std::size_t before = AllocationCounter::currentBytes();
        AllocationCounter::resetPeak();
        Capture::CaptureResult result = Capture::capture(signals.x, signals.y, strategy, 50);
        peakExtra = std::max(peakExtra, AllocationCounter::peakBytes() - before);
        if (!result.success)
            state.SkipWithError("capture failed");
        benchmark::DoNotOptimize(result.smoothedBins.data());
        cpuSeconds += processCpuSeconds() - cpuBefore;
    }
    // CPU time of all threads of the job: on a busy machine a steadier figure than the wall time.
    state.counters["cpu_ms_all_threads"] = benchmark::Counter(cpuSeconds * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["peak_extra_MiB"] = static_cast<double>(peakExtra) / (1024.0 * 1024.0);
}

// The whole worker job: normalise, estimate, finish and smooth.
void BM_WorkerJobMean(benchmark::State& state)
{
    runJob(state, Capture::kStrategyMean);
}
BENCHMARK(BM_WorkerJobMean)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WorkerJobODR(benchmark::State& state)
{
    runJob(state, Capture::kStrategyODR);
}
BENCHMARK(BM_WorkerJobODR)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WorkerJobAdaptive(benchmark::State& state)
{
    runJob(state, Capture::kStrategyAdaptive);
}
BENCHMARK(BM_WorkerJobAdaptive)->Unit(benchmark::kMillisecond)->UseRealTime();

// Re-smoothing on the message thread while the smoothing knob turns.
void BM_ApplySmoothing100(benchmark::State& state)
{
    std::vector<double> curve(Capture::kBinCount);
    for (int i = 0; i < Capture::kBinCount; ++i)
        curve[static_cast<std::size_t>(i)] = std::tanh(2.0 * Capture::binCentre(i)) + 1e-3 * std::sin(i * 0.37);
    for (auto _ : state)
    {
        std::vector<double> smoothed = Capture::applySmoothing(curve, 100);
        benchmark::DoNotOptimize(smoothed.data());
    }
}
BENCHMARK(BM_ApplySmoothing100)->Unit(benchmark::kMicrosecond);

// Every diagnostic of the longest capture after its refit, against the curve the refit found.
void BM_CaptureDiagnostics(benchmark::State& state)
{
    const Signals& signals = longCapture();
    const Capture::CaptureResult fit = Capture::capture(signals.x, signals.y, Capture::kStrategyMean, 50);
    const Service::LatencyCheckInput latency { true, 0.0, 0.0, false, false, 0.0, 0.0, 0.0 };
    for (auto _ : state)
    {
        const auto diagnosis = Service::CaptureDiagnostics::analyse(signals.x, signals.y, fit.rawBins, &latency);
        benchmark::DoNotOptimize(diagnosis.verdicts.data());
    }
}
BENCHMARK(BM_CaptureDiagnostics)->Unit(benchmark::kMillisecond)->UseRealTime();

// Latency over the longest capture and the full search of 512 samples either side: the 997 Hz tone of the long
// capture, its output 2.5 samples late. A tone is the costly case: it has a peak to refine every half period.
void BM_LatencyEstimation(benchmark::State& state)
{
    const Signals& signals = longCapture();
    std::vector<double> late(signals.y.size());
    const double pi = std::acos(-1.0);
    for (std::size_t k = 0; k < late.size(); ++k)
        late[k] = std::tanh(2.0 * std::sin(2.0 * pi * 997.0 * (static_cast<double>(k) - 2.5) / 48000.0));
    for (auto _ : state)
    {
        const auto estimate = Service::LatencyEstimation::estimate(signals.x, late);
        if (!estimate.found)
            state.SkipWithError("no latency found");
        benchmark::DoNotOptimize(estimate.latencyX);
    }
}
BENCHMARK(BM_LatencyEstimation)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
