// The measurement signal of the offline tool: a sweep that marks the start and fixes the latency, then a staircase of
// tone steps that show whether a device's curve depends on level, frequency or time. Its layout is versioned: a
// recording is analysed with the layout of the version that wrote it.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace Service
{
struct TestSignalStep
{
    double frequency = 0.0; // Hz; none divides a sample rate into whole-sample periods
    double dbfs = 0.0;      // peak level
};

class TestSignal
{
public:
    static constexpr int kVersion = 1;
    static constexpr std::array<double, 4> kRates { 44100.0, 48000.0, 88200.0, 96000.0 };

    static constexpr double kLeadSeconds = 0.5;      // silence before the marker
    static constexpr double kMarkerLowHz = 20.0;     // the sweep's first and last instantaneous frequency
    static constexpr double kMarkerHighHz = 20000.0;
    static constexpr double kMarkerNominalSeconds = 2.0; // rounded so that the sweep is synchronised (about 2.07 s)
    static constexpr double kMarkerAmplitude = 0.5;  // -6 dBFS: room for a filter in front of the device
    static constexpr double kAfterMarkerSeconds = 0.5;
    static constexpr double kGapSeconds = 0.1;       // silence between steps, so that a recording shows them apart
    static constexpr double kFadeSeconds = 0.005;    // raised-cosine fade at both ends of each step
    static constexpr double kTailSeconds = 0.5;
    static constexpr double kDefaultStepSeconds = 2.0;
    static constexpr double kMinStepSeconds = 2.0;   // 65536 usable samples at 44.1 kHz after settling
    static constexpr double kMaxStepSeconds = 10.0;
    static constexpr int kCaptureLength = 65536;     // samples of each step that are analysed: the newest of the step
    // Samples left out at the end of each step: its fade and the largest latency, so that both signals of a window
    // lie inside the step.
    static constexpr int kStepGuard = 1024;

    static constexpr double kToneHz = 997.0;
    static constexpr double kLowToneHz = 101.0;
    static constexpr double kHighToneHz = 4999.0;
    // The staircase: the level steps, the low and high tones, and the first step again for drift.
    static constexpr std::array<TestSignalStep, 9> kSteps { {
        { kToneHz, -24.0 },
        { kToneHz, -18.0 },
        { kToneHz, -12.0 },
        { kToneHz, -6.0 },
        { kToneHz, -3.0 },
        { kToneHz, 0.0 },
        { kLowToneHz, 0.0 },
        { kHighToneHz, 0.0 },
        { kToneHz, 0.0 },
    } };
    static constexpr std::size_t kLevelSteps = 6;      // steps 0..5, step 5 is the reference at 0 dBFS
    static constexpr std::size_t kReferenceStep = 5;
    static constexpr std::size_t kFrequencySteps[] = { 6, 7 };
    static constexpr std::size_t kRepeatStep = 8;

    // Where each part lies, in samples from the start of the signal, at a rate and step duration.
    struct Layout
    {
        double rate = 0.0;
        double sweepRate = 0.0; // L of the synchronised sweep, seconds: phase = 2 pi f1 L (exp(t / L) - 1)
        std::size_t markerStart = 0;
        std::size_t markerLength = 0;
        std::size_t stepLength = 0;
        std::array<std::size_t, kSteps.size()> stepStart {};
        std::size_t total = 0;

        // The analysed window of step s: kCaptureLength samples ending kStepGuard before the step's end.
        std::size_t windowStart(std::size_t s) const { return stepStart[s] + stepLength - kStepGuard - kCaptureLength; }
    };

    static Layout layout(double rate, double stepSeconds = kDefaultStepSeconds);

    // The marker's phase at time t seconds after its start; its k-th harmonic has exactly k times this phase.
    static double markerPhase(const Layout& layout, double t);
    // The marker's samples alone.
    static std::vector<float> marker(const Layout& layout);
    // The whole signal.
    static std::vector<float> generate(const Layout& layout);
};
} // namespace Service
