#include "CaptureSignals.h"
#include "ReferenceCapture.h"
#include "ResultComparison.h"

#include "estimation/CaptureInternals.h"
#include "estimation/CpuFeatures.h"
#include "estimation/TransferFunctionCaptureService.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

// The fast capture paths against the literal reference, on captures chosen to reach every branch of the
// fast paths: wiggles within the run threshold (including runs that dip below their first sample), flat
// steps, repeated X values, NaN samples, steep slopes, hysteresis and plain noise.
namespace
{
using Capture = Service::TransferFunctionCaptureService;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct NamedCapture
{
    std::string name;
    CaptureSignals::Capture capture;
};

double softClip(double v)
{
    return std::tanh(2.0 * v);
}

std::vector<NamedCapture> exactnessCaptures()
{
    std::vector<NamedCapture> captures;

    {
        CaptureSignals::Capture c = CaptureSignals::throughDevice(CaptureSignals::sine(997.0, 48000.0, 4096), softClip);
        CaptureSignals::addNoise(c.y, 1e-3, 1);
        captures.push_back({"997 Hz sine through tanh with noise", c});
    }
    {
        // Every 7th step goes back by less than the run threshold; after each turn the new run first
        // steps on, then creeps back past its first sample with ten small backward steps.
        std::vector<double> x;
        double v = 0.0;
        double direction = 1.0;
        int sinceTurn = 0;
        for (int k = 0; k < 3000; ++k)
        {
            x.push_back(v);
            double step = 0.0173 * direction;
            if (sinceTurn == 0 && k > 0)
                step = 1.5e-4 * direction;
            else if (sinceTurn >= 1 && sinceTurn <= 10 && k > 10)
                step = -0.9e-4 * direction;
            else if (k % 7 == 3)
                step = -0.6e-4 * direction;
            v += step;
            ++sinceTurn;
            if ((direction > 0 && v > 0.93) || (direction < 0 && v < -0.97))
            {
                direction = -direction;
                sinceTurn = 0;
            }
        }
        CaptureSignals::Capture c = CaptureSignals::throughDevice(x, softClip);
        CaptureSignals::addNoise(c.y, 1e-3, 2);
        captures.push_back({"triangle with backward wiggles within the threshold", c});
    }
    {
        // Uniform noise as X: almost every sample turns, thousands of short runs.
        CaptureSignals::Capture c = CaptureSignals::throughDevice(CaptureSignals::uniform(1000, 3), softClip);
        captures.push_back({"white noise as X", c});
    }
    {
        // Sample-and-hold: flat steps inside the runs.
        std::vector<double> x = CaptureSignals::sine(331.0, 48000.0, 3000);
        for (std::size_t k = 1; k < x.size(); k += 2)
            x[k] = x[k - 1];
        captures.push_back({"held samples", CaptureSignals::throughDevice(x, softClip)});
    }
    {
        captures.push_back({"1 kHz sine: repeated X values",
                            CaptureSignals::throughDevice(CaptureSignals::sine(1000.0, 48000.0, 4096), softClip)});
    }
    {
        CaptureSignals::Capture c = CaptureSignals::throughDevice(CaptureSignals::sine(997.0, 48000.0, 3000),
                                                                  [](double v) { return std::clamp(20.0 * v, -1.0, 1.0); });
        captures.push_back({"steep hard clipper", c});
    }
    {
        CaptureSignals::Capture c = CaptureSignals::throughHysteresis(
            CaptureSignals::triangle(211.3, 3000), [](double v) { return std::tanh(2.0 * (v - 0.1)); },
            [](double v) { return std::tanh(2.0 * (v + 0.1)); });
        captures.push_back({"hysteresis", c});
    }
    {
        CaptureSignals::Capture c = CaptureSignals::throughDevice(CaptureSignals::sine(997.0, 48000.0, 3000), softClip);
        c.x[100] = kNaN;
        c.x[101] = kNaN;
        c.x[1500] = kNaN;
        c.y[700] = kNaN;
        captures.push_back({"NaN samples", c});
    }
    {
        CaptureSignals::Capture c = CaptureSignals::throughDevice(CaptureSignals::sine(997.0, 48000.0, 3000, 0.4), softClip);
        c.x[1234] = 1.0;
        captures.push_back({"one outlier sets the peak", c});
    }
    return captures;
}

class FastMatchesReference : public ::testing::TestWithParam<std::size_t>
{
};

TEST_P(FastMatchesReference, BothAlgorithmsAgreeExactly)
{
    static const std::vector<NamedCapture> kCaptures = exactnessCaptures();
    const NamedCapture& named = kCaptures[GetParam()];
    SCOPED_TRACE(named.name);

    const std::vector<double> xN = Capture::normalizeByPeak(named.capture.x);
    const std::vector<double> yN = Capture::normalizeByPeak(named.capture.y);
    ASSERT_EQ(xN.size(), yN.size());
    std::vector<Capture::Point2D> points;
    for (std::size_t k = 0; k < xN.size(); ++k)
        points.push_back({xN[k], yN[k]});

    const Capture::CaptureResult referenceMean = ReferenceCapture::segmentMean(points, xN, yN, 50);
    const Capture::CaptureResult referenceOdr = ReferenceCapture::odr(points, xN, yN, 50);
    ASSERT_TRUE(referenceMean.success);
    ASSERT_TRUE(referenceOdr.success);
    // With the widest vector paths the processor has, then with the baseline ones.
    for (bool baseline : {false, true})
    {
        Service::estimation::forceBaselineVectorPaths(baseline);
        for (unsigned threads : {1u, 2u})
        {
            const std::string label = std::string(baseline ? "baseline" : "widest") + " vectors, threads " +
                                      std::to_string(threads);
            ResultComparison::expectSameResult(Service::estimation::captureSegmentMean(points, xN, yN, 50, threads),
                                               referenceMean, "Mean, " + label);
            ResultComparison::expectSameResult(Service::estimation::captureOdr(points, xN, yN, 50, threads),
                                               referenceOdr, "ODR, " + label);
        }
    }
    Service::estimation::forceBaselineVectorPaths(false);
}

INSTANTIATE_TEST_SUITE_P(Captures, FastMatchesReference, ::testing::Range<std::size_t>(0, 9));
} // namespace
