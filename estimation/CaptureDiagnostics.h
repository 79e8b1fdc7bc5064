// How trustworthy a measured curve is, judged from the capture it was fitted to: input coverage, device memory,
// the residual around the curve, the curve's harmonics and the alignment. Each check gives figures and, when the
// capture is poor in that respect, a verdict in plain words.
#pragma once

#include "estimation/LatencyEstimation.h"
#include "estimation/RecordingChecks.h"
#include "estimation/ResidualSplit.h"

#include <array>
#include <string>
#include <vector>

namespace Service
{

struct CaptureDiagnosis
{
    struct Coverage
    {
        double inputPeakDbfs = 0.0;  // largest |X| of the capture, before normalisation
        double negative = 0.0;       // how far the normalised input reaches below zero, as a fraction of the peak
        double positive = 0.0;       // the same above zero
        double binsFilled = 0.0;     // share of the curve's grid points with at least one sample nearest to them
        int distinctLevels = 0;      // input values, those within 1e-6 of their neighbour counted as one
        double largestGap = 0.0;     // widest step between neighbouring measured levels, normalised input units
        int repeatPeriod = 0;        // samples after which the input repeats itself exactly, 0 when it does not
    };

    struct Memory
    {
        // Largest distance between the rising and falling curves, relative to the output range, less what the
        // scatter of the samples alone would give (four standard errors of the difference).
        double gap = 0.0;
        bool detected = false;
        // The curve fitted to rising input and to falling input at inputCentre(i); NaN where a side has too few samples.
        std::vector<double> rising;
        std::vector<double> falling;
    };

    struct Residual
    {
        double snrDb = 0.0; // RMS of Y over RMS of Y - f(X), in dB
        ResidualSplit split; // what Y - f(X) is made of: noise, variation over the capture, the fit's bias
    };

    struct Harmonics
    {
        std::array<double, 8> levelsDb {}; // H2 .. H9 relative to the fundamental
        double thdPercent = 0.0;
        // The fundamental relative to H1..H9 together, dB (0 for a linear curve). Below kFundamentalAbsentDb the
        // output does not follow the input's sign (an even curve): levels relative to it and the THD mean nothing.
        double fundamentalDb = 0.0;
        bool fundamentalAbsent = false;
        int strongest = 1; // the order carrying the most of H1..H9
    };

    struct Latency
    {
        bool estimated = false; // false when no estimate was given or none was found
        double estimatedX = 0.0;
        double estimatedY = 0.0;
        bool inverted = false;
        bool periodic = false;
        double periodSamples = 0.0;
        double appliedX = 0.0;
        double appliedY = 0.0;
        bool differs = false; // the alignment is off by more than half a sample
        bool loopBeforeAlignment = false; // the unaligned capture shows memory that the alignment removed
        // No estimate because no correlation peak stands out (LatencyEstimate::weak): an even curve, or unrelated
        // signals.
        bool uncorrelated = false;
    };

    bool success = false; // false for an empty, silent or mismatched capture: no figures then
    Latency latency;
    Coverage coverage;
    Memory memory;
    Residual residual;
    Harmonics harmonics;
    RecordingDiagnosis recording; // whether the pair can be a measurement at all (clipped, identical, swapped)
    std::vector<std::string> verdicts; // most consequential first; empty when the capture looks sound
};

// The latency estimate of the capture's unaligned signals next to the latencies it was aligned with.
struct LatencyCheckInput
{
    bool found = false;
    double estimatedX = 0.0; // delay of X that lines the signals up (Y is late), 0..512
    double estimatedY = 0.0; // delay of Y that lines them up (X is late)
    bool inverted = false;
    bool periodic = false;
    double periodSamples = 0.0; // when periodic, the latency is only known modulo this
    double appliedX = 0.0;
    double appliedY = 0.0;
    // The unaligned capture has rising and falling curves apart (CaptureDiagnostics::showsLoop): with a periodic
    // signal a delay and hysteresis look alike, so a latency that closes the loop may be a false one.
    bool loopBeforeAlignment = false;
    bool uncorrelated = false; // the estimate found no peak that stands out (LatencyEstimate::weak)

    static LatencyCheckInput of(const LatencyEstimate& estimate, double appliedX, double appliedY)
    {
        return { estimate.found, estimate.latencyX, estimate.latencyY, estimate.inverted,
                 estimate.periodic, estimate.periodSamples, appliedX, appliedY, false, estimate.weak };
    }
};

// Stateless, plain C++; every operation may run on any thread. All together take a few milliseconds on a
// 131072-sample capture.
class CaptureDiagnostics
{
public:
    static constexpr int kMemoryBins = 256;            // resolution of the rising and falling curves
    static constexpr double kMemoryThreshold = 0.02;   // gap relative to the output range that counts as memory
    static constexpr double kReachThreshold = 0.9;     // a side reaching less of the peak is extrapolated
    static constexpr double kResidualThresholdDb = 30.0;
    static constexpr double kLatencyTolerance = 0.5;   // samples
    static constexpr double kHarmonicFloorDb = -200.0; // harmonics below this are reported as this
    static constexpr int kSinePoints = 4096;           // one period of the sine that drives the curve for harmonics
    // A fundamental this far under the harmonics together (a THD above 1000 %) is absent: a full-wave rectifier's
    // is at -200 dB, a half-wave one's at -1.3 dB.
    static constexpr double kFundamentalAbsentDb = -20.0;

    // x, y: the aligned capture as the estimation received it (before peak normalisation); curve: the finished
    // curve fitted to it on the normalised scale (the estimation's rawBins, 16384 points); latency: optional.
    static CaptureDiagnosis analyse(const std::vector<double>& x, const std::vector<double>& y,
                                    const std::vector<double>& curve, const LatencyCheckInput* latency = nullptr);

    // The parts on their own. xN, yN are peak-normalised; inputPeak is X's peak before normalisation.
    static CaptureDiagnosis::Coverage coverage(const std::vector<double>& xN, double inputPeak);
    static CaptureDiagnosis::Memory memory(const std::vector<double>& xN, const std::vector<double>& yN);
    static CaptureDiagnosis::Residual residual(const std::vector<double>& xN, const std::vector<double>& yN,
                                               const std::vector<double>& curve);
    static CaptureDiagnosis::Harmonics harmonics(const std::vector<double>& curve);
    static CaptureDiagnosis::Latency latency(const LatencyCheckInput& input);
    // Whether a capture (before peak normalisation) shows memory: rising and falling curves further apart than
    // kMemoryThreshold.
    static bool showsLoop(const std::vector<double>& x, const std::vector<double>& y);

    // The verdicts the figures call for, in the order analyse reports them.
    static std::vector<std::string> verdicts(const CaptureDiagnosis& diagnosis);

    // Input value at the centre of memory bin i.
    static double memoryBinCentre(int index);
    // The curve (any number of points over -1..+1) at input x, by linear interpolation; x is clamped to -1..+1.
    static double curveAt(const std::vector<double>& curve, double x);
};

} // namespace Service
