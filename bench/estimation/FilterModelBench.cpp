// The filter model's search on synthetic devices of each structure (the test table's, noise 1e-4): the time of one
// whole search from the read recording, and the model evaluations it spends.
#include "support/FilteredDevice.h"

#include "estimation/TestSignal.h"
#include "estimation/TestSignalLocation.h"
#include "estimation/filters/FilterModelSearch.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>

namespace
{
constexpr double kRate = 48000.0;

enum Structure
{
    kStatic,
    kWiener,
    kHammerstein,
    kWienerHammerstein
};

// Builds each structure's data once and keeps it in a static map, so repeated runs of an argument
// reuse it and only the search is timed; the returned reference stays valid because std::map never
// moves its nodes on insertion.
const Service::FilterModelData& dataFor(int structure)
{
    static std::map<int, Service::FilterModelData> cache;
    if (const auto found = cache.find(structure); found != cache.end())
        return found->second;
    const auto signal = Service::TestSignal::generate(Service::TestSignal::layout(kRate));
    // The dry recording has 1000 silent samples before the test signal and 4800 (0.1 s at 48 kHz)
    // after it.
    std::vector<float> dry(1000 + signal.size() + 4800, 0.0f);
    std::copy(signal.begin(), signal.end(), dry.begin() + 1000);
    FilteredDevices::Device device;
    // Wiener and Wiener-Hammerstein put the two filters before the shape, Hammerstein and
    // Wiener-Hammerstein the one after it; static has neither.
    if (structure == kWiener || structure == kWienerHammerstein)
        device.input = { { true, 720.0 }, { false, 5000.0 } };
    if (structure == kHammerstein || structure == kWienerHammerstein)
        device.output = { { false, 3000.0 } };
    device.shape = [](double v) { return 0.9 * std::tanh(3.0 * v); };
    const auto wet = FilteredDevices::run(device, dry, kRate, 1e-4);
    const auto location = Service::TestSignalLocator::locate(dry, wet, kRate);
    return cache[structure] = Service::FilterModelReader::read(location, dry, wet);
}

void search(benchmark::State& state)
{
    const auto& data = dataFor(static_cast<int>(state.range(0)));
    int evaluations = 0;
    for (auto _ : state)
    {
        const auto result = Service::FilterModelSearch::search(data);
        // The counter reports the evaluations of the last search timed.
        evaluations = result.evaluations;
        benchmark::DoNotOptimize(result.residualDb);
    }
    state.counters["evaluations"] = evaluations;
}
BENCHMARK(search)->Arg(kStatic)->Arg(kWiener)->Arg(kHammerstein)->Arg(kWienerHammerstein)->Unit(benchmark::kMillisecond);

// The static device with no padding around the signal; locating runs once, so only the read is
// timed.
void readRecording(benchmark::State& state)
{
    const auto signal = Service::TestSignal::generate(Service::TestSignal::layout(kRate));
    FilteredDevices::Device device;
    device.shape = [](double v) { return 0.9 * std::tanh(3.0 * v); };
    const auto wet = FilteredDevices::run(device, signal, kRate, 1e-4);
    const auto location = Service::TestSignalLocator::locate(signal, wet, kRate);
    for (auto _ : state)
        benchmark::DoNotOptimize(Service::FilterModelReader::read(location, signal, wet).noisePower);
}
BENCHMARK(readRecording)->Unit(benchmark::kMillisecond);
} // namespace
