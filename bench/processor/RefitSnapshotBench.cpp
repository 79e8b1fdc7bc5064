// The message-thread part of a refit: copying the whole history into the snapshot, then cutting and aligning the
// capture window with fractional latencies on both signals (two interpolation passes).
#include "processor/CaptureAlignment.h"
#include "processor/StereoHistoryBuffer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

static void BM_RefitSnapshotAndAlignment(benchmark::State& state)
{
    StereoHistoryBuffer history;
    std::vector<double> block(StereoHistoryBuffer::kCapacity);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = std::sin(0.13 * static_cast<double>(i));
    history.pushBlock(block.data(), block.data(), static_cast<int>(block.size()));

    std::vector<double> snapshotX, snapshotY;
    for (auto _ : state)
    {
        snapshotX.resize(StereoHistoryBuffer::kCapacity, 0.0);
        snapshotY.resize(StereoHistoryBuffer::kCapacity, 0.0);
        history.getHistory(snapshotX.data(), snapshotY.data(), StereoHistoryBuffer::kCapacity);
        auto aligned = alignCapture(snapshotX, snapshotY, static_cast<int>(state.range(0)), 3.25, 1.5);
        benchmark::DoNotOptimize(aligned.x.data());
        benchmark::DoNotOptimize(aligned.y.data());
    }
}
BENCHMARK(BM_RefitSnapshotAndAlignment)->Arg(16384)->Arg(131072)->Unit(benchmark::kMillisecond);
