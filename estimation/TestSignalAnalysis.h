// The analysis of a test-signal recording once it is located and each step aligned with the marker's latency: a
// curve per step, how far each level's and frequency's curve lies from the 0 dBFS 997 Hz one, the drift between the
// first and last 0 dBFS 997 Hz steps, the sweep's harmonics, and the verdict that follows. Plain C++, any thread.
#pragma once

#include "estimation/CaptureDiagnostics.h"
#include "estimation/SweepHarmonics.h"
#include "estimation/TestSignalLocation.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Service
{
struct TestSignalStepResult
{
    TestSignalStep step;
    bool success = false;
    double peakX = 0.0; // of the aligned window, in the recording's units
    double peakY = 0.0;
    std::vector<double> curve; // the step's binned fit on the normalised scale (16384 points)
    CaptureDiagnosis diagnosis; // the capture diagnostics of the step (the reference's: against the preset's fit)
    // RMS of the output over RMS of its distance from the step's own binned fit (curve), in dB: the same fit for every
    // step, the reference included, unlike diagnosis.residual, which for the reference judges the preset's fit.
    double stepFitSnrDb = 0.0;
    // Largest distance from the reference curve over the inputs both reach, relative to the reference's output
    // range, in dB; NaN for the reference itself and the repeat (whose distance is the drift).
    double invarianceDb = 0.0;

    // The curve on the recording's scale: output at input x (both in the recording's units).
    double at(double x) const;
};

struct TestSignalAnalysis
{
    bool success = false;
    std::string error;
    std::vector<TestSignalStepResult> steps; // in the signal's order
    std::vector<double> presetCurve;         // the reference step fitted with the asked algorithm and smoothing
    std::vector<double> presetRawFit;        // the same fit before smoothing (the plug-in re-smooths it)
    // Inputs (recording units) where the reference curve jumps; the comparisons leave out jumpBand on either side.
    std::vector<double> jumps;
    double jumpBand = 0.0;
    double driftDb = 0.0;
    std::vector<SweepHarmonicBand> harmonics;
    double staticWithinDb = 0.0; // the largest invariance error and the drift
    bool isStatic = false;
    bool levelDependent = false;
    bool frequencyDependent = false;
    bool drifting = false;
    bool memory = false; // a 997 Hz step shows memory at the marker's latency
    std::vector<std::string> verdicts;

    const TestSignalStepResult& reference() const { return steps[TestSignal::kReferenceStep]; }
};

class TestSignalAnalyser
{
public:
    // A curve further than this from the reference (dB of its output range, 2 %) depends on level or frequency.
    // Measured with tanh(3x): -75 dB at 60 dB SNR and -55 dB at 40 dB SNR; a compressor with 3 dB of gain change
    // over the staircase gives -27 dB, and a gain drifting by 1 dB over the recording moves steps by up to -39 dB.
    static constexpr double kInvarianceThresholdDb = -34.0;
    // The first and last 0 dBFS 997 Hz curves further apart than this (0.56 %): the device drifts. Measured: -76 dB
    // at 60 dB SNR, -56 dB at 40 dB SNR, -36 dB for a gain drifting by 1 dB over the recording.
    static constexpr double kDriftThresholdDb = -45.0;
    // Invariance is judged over this share of the inputs both curves reach: the outermost samples are few per bin.
    static constexpr double kSharedRange = 0.95;
    static constexpr int kComparisonPoints = 512;
    // Bins of each step's own fit: about 80 samples of a 64k sine in the sparsest (central) bin.
    static constexpr int kStepBins = 512;

    struct AlignedStep
    {
        std::vector<double> x;
        std::vector<double> y;
    };

    // Step s's window of the wet recording and the dry signal read at the marker's latency before it (SincDelay).
    static AlignedStep align(const TestSignalLocation& location, const std::vector<float>& dry,
                             const std::vector<float>& wet, std::size_t step);

    // dry, wet: the whole recording, located; strategyCode and smoothing as for the plug-in's capture, for the
    // preset, which is the reference step's curve as the estimation fits it.
    static TestSignalAnalysis analyse(const TestSignalLocation& location, const std::vector<float>& dry,
                                      const std::vector<float>& wet, std::uint8_t strategyCode, int smoothing);

    // A step between neighbouring bins of the reference larger than this share of its output range, and more than
    // kJumpContrast times the steps a few bins away, is a jump. Each step's fit smears a jump over its own bins,
    // whose width follows its level, so near a jump two fits of a memoryless curve differ by up to the jump.
    static constexpr double kJumpShare = 0.01;
    static constexpr double kJumpContrast = 4.0;
    // Reference bins left out on either side of a jump: the bin holding it and the interpolation to its neighbours.
    static constexpr double kJumpBandBins = 3.0;

    // Inputs (recording units) at which the step's curve jumps.
    static std::vector<double> findJumps(const TestSignalStepResult& step);

    // Largest |a(x) - b(x)| over |x| <= kSharedRange * the smaller peak, relative to b's output range, in dB, leaving
    // out the inputs within band of any of jumps.
    static double distanceDb(const TestSignalStepResult& a, const TestSignalStepResult& b,
                             const std::vector<double>& jumps = {}, double band = 0.0);

    // distanceDb and the input (recording units) where it lies; x is NaN when the curves agree at every compared input.
    struct Distance
    {
        double db = 0.0;
        double x = 0.0;
    };
    static Distance largestDistance(const TestSignalStepResult& a, const TestSignalStepResult& b,
                                    const std::vector<double>& jumps = {}, double band = 0.0);
};
} // namespace Service
