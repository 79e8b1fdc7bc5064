// main() of the benchmark programs that paint: JUCE's GUI runtime lives exactly as long as the benchmarks run (it shuts
// down before static destructors start), and the per-user files the plug-in reads and creates go to a temporary home.
#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    char home[] = "/tmp/ondrel-bench-home.XXXXXX";
    if (mkdtemp(home) == nullptr || setenv("HOME", home, 1) != 0 || setenv("XDG_CONFIG_HOME", home, 1) != 0)
        return 1;
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    ::benchmark::Initialize(&argc, argv);
    if (::benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
