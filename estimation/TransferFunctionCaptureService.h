#pragma once

#include "estimation/CaptureLimits.h"

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace Service
{

// Turns a capture (X fed to the device, Y from the device) into a transfer curve on a fixed grid of
// 16384 input values from -1 to +1. Stateless: every operation is a static function and may run on any
// thread at the same time as any other call.
//
// Failures never throw on bad input. Running out of memory is caught by the capture operations, which
// then return a failed result; the curve operations (interpolateMissing .. applyCatmullRom) only ever
// allocate their output vector and let std::bad_alloc through.
class TransferFunctionCaptureService
{
public:
    static constexpr int kBinCount = kCurveGridSize;

    // Strategy codes of the algorithms.
    static constexpr std::uint8_t kStrategyODR = 7;
    static constexpr std::uint8_t kStrategyMean = 0;
    static constexpr std::uint8_t kStrategyAdaptive = 8;

    // The "captureAlgorithm" choices in index order: the name the user sees and the strategy code it selects. New
    // algorithms are appended, so that a stored choice index keeps its meaning.
    struct Algorithm
    {
        const char* name;
        std::uint8_t strategyCode;
    };
    static constexpr std::array<Algorithm, 3> kAlgorithms {
        { { "ODR", kStrategyODR }, { "Mean", kStrategyMean }, { "Adaptive", kStrategyAdaptive } }
    };

    struct Point2D
    {
        double x = 0.0;
        double y = 0.0;
    };

    // A run of samples over which X moves in one direction; end is inclusive.
    struct Segment
    {
        std::uint64_t start = 0;
        std::uint64_t end = 0;
        bool rising = false;
        double minX = 0.0;
        double maxX = 0.0;
    };

    struct CaptureResult
    {
        std::vector<double> rawBins;      // finished curve before smoothing, no NaN
        std::vector<double> smoothedBins; // applySmoothing(rawBins), the curve the plug-in uses
        bool success = false;
        std::vector<double> spread;       // per-bin spread of the samples around the estimate
        std::int32_t segmentCount = 0;    // segments used by the segment-mean algorithm, else 0
        std::vector<Point2D> points;      // the pairs the curve was computed from, in sample order
        // Half-width of the 95 % confidence band around smoothedBins per grid point, NaN outside the covered input
        // range; only the adaptive algorithm has one (empty from the others).
        std::vector<double> band;
    };

    struct LOWESSResult
    {
        std::vector<double> values = std::vector<double>(kBinCount, std::numeric_limits<double>::quiet_NaN());
        std::vector<std::int32_t> counts = std::vector<std::int32_t>(kBinCount, 0);
        std::vector<double> spread = std::vector<double>(kBinCount, 0.0);
    };

    struct AggregationResult
    {
        std::vector<double> values = std::vector<double>(kBinCount, std::numeric_limits<double>::quiet_NaN());
        std::vector<double> spread = std::vector<double>(kBinCount, 0.0);
        std::vector<std::int32_t> counts = std::vector<std::int32_t>(kBinCount, 0);
    };

    // Input value of bin i: i * 2 / 16383 - 1, so bin 0 is exactly -1 and bin 16383 exactly +1.
    static double binCentre(int index);

    // Strategy code for a "captureAlgorithm" choice index (rounded, clamped to 0..2): 0 "ODR" -> 7, 1 "Mean" -> 0,
    // 2 "Adaptive" -> 8.
    static std::uint8_t strategyForChoice(float choiceIndex);

    // The whole estimation as the refit worker runs it: normalise X and Y by their peaks, run the algorithm
    // of the strategy code (7: ODR, 8: adaptive, anything else: segment mean) and finish and smooth the curve. A silent
    // signal, empty input or unequal lengths give a failed result; so does running out of memory.
    static CaptureResult capture(const std::vector<double>& x, const std::vector<double>& y,
                                 std::uint8_t strategyCode, int smoothing) noexcept;

    static CaptureResult captureODR(const std::vector<Point2D>& points, const std::vector<double>& x,
                                    const std::vector<double>& y, int smoothing) noexcept;
    static CaptureResult captureSegmentMean(const std::vector<Point2D>& points, const std::vector<double>& xN,
                                            const std::vector<double>& yN, int smoothing) noexcept;
    static CaptureResult captureAdaptive(const std::vector<Point2D>& points, const std::vector<double>& xN,
                                         const std::vector<double>& yN, int smoothing) noexcept;

    static std::vector<Segment> detectSegments(const std::vector<double>& x, std::uint64_t minLength,
                                               double threshold);
    static std::vector<double> normalizeByPeak(const std::vector<double>& values);
    static double computeIQR(std::vector<double>& values);

    static std::vector<double> interpolateMissing(const std::vector<double>& curve);
    static std::vector<double> extrapolateBoundaries(const std::vector<double>& curve, int first, int last);
    static std::vector<double> applySmoothing(const std::vector<double>& curve, int smoothing);
    // The same, but each piece between breaks (indices where a new piece starts) smoothed on its own, so that a jump
    // between pieces stays sharp; no breaks gives applySmoothing(curve, smoothing) bit for bit.
    static std::vector<double> applySmoothing(const std::vector<double>& curve, int smoothing,
                                              const std::vector<int>& breaks);
    static std::vector<double> applyCatmullRom(const std::vector<double>& curve);
};

} // namespace Service
