// The message thread's share of following the test signal: one tick reads the pairs that arrived in 50 ms (2400 at
// 48 kHz, 4800 at 96 kHz), reduces them to an envelope and moves the follower on. The signal plays in full, round after
// round, so the ticks of every phase are in the figures (listening, the marker, the steps, the analysis's wait); the
// marker check and the analysis run on the worker, outside the timing.
#include "estimation/TestSignal.h"
#include "processor/TestSignalFollower.h"
#include "processor/TestSignalRecorder.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

static void BM_TestSignalTick(benchmark::State& state)
{
    const double rate = static_cast<double>(state.range(0));
    const auto signal = Service::TestSignal::generate(Service::TestSignal::layout(rate));
    std::vector<double> x(signal.begin(), signal.end()), y(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        y[i] = std::tanh(3.0 * x[i]);

    TestSignalRecorder recorder;
    recorder.open(rate);
    TestSignalFollower follower(recorder, [] { return true; }, [] { return false; }, [] { return TestSignalFollower::Settings {}; });
    const auto perTick = static_cast<size_t>(rate * 0.05);
    size_t at = 0;
    double nowMs = 0.0, longest = 0.0;
    int analysed = 0;
    follower.onAnalysed = [&](const TestSignalOutcome&) { ++analysed; };

    for (auto _ : state)
    {
        const auto n = std::min(perTick, x.size() - at);
        recorder.write(x.data() + at, y.data() + at, static_cast<int>(n));
        at = at + n == x.size() ? 0 : at + n;
        nowMs += 50.0;

        const auto start = std::chrono::steady_clock::now();
        follower.tick(nowMs);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        longest = std::max(longest, seconds);

        // The worker's answers, as the message loop delivers them between ticks.
        while (follower.isWaitingForWorker())
            juce::dispatchNextMessageOnSystemQueue(false);
    }
    state.counters["longest_ms"] = longest * 1000.0;
    state.counters["signals_analysed"] = analysed;
}
BENCHMARK(BM_TestSignalTick)->Arg(48000)->Arg(96000)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);
