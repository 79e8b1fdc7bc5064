// The test signal's layout and marker, the sinc read that aligns its steps, and the locator on recordings that hold
// no test signal at all.
#include "estimation/SincDelay.h"
#include "estimation/TestSignal.h"
#include "estimation/TestSignalAnalysis.h"
#include "estimation/TestSignalLocation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace
{
using Service::TestSignal;
const double kPi = std::acos(-1.0);

TEST(TestSignal, EveryStepHoldsItsWindowAfterSettlingAtEveryRateAndDuration)
{
    for (const double rate : TestSignal::kRates)
        for (const double seconds : { TestSignal::kMinStepSeconds, 3.7, TestSignal::kMaxStepSeconds })
        {
            SCOPED_TRACE(std::to_string(rate) + " Hz, " + std::to_string(seconds) + " s");
            const auto l = TestSignal::layout(rate, seconds);
            EXPECT_GE(l.markerStart, static_cast<std::size_t>(0.5 * rate) - 1);
            EXPECT_LT(l.markerStart + l.markerLength, l.stepStart[0]);
            for (std::size_t s = 0; s < TestSignal::kSteps.size(); ++s)
            {
                // At least 0.4 s of settling before the window, and the window clear of the step's end.
                EXPECT_GE(l.windowStart(s), l.stepStart[s] + static_cast<std::size_t>(0.4 * rate));
                EXPECT_LE(l.windowStart(s) + TestSignal::kCaptureLength + TestSignal::kStepGuard,
                          l.stepStart[s] + l.stepLength);
                if (s > 0)
                {
                    EXPECT_GT(l.stepStart[s], l.stepStart[s - 1] + l.stepLength);
                }
            }
            EXPECT_GT(l.total, l.stepStart.back() + l.stepLength);
        }
}

TEST(TestSignal, MarkerIsASynchronisedSweepFromSilenceToSilence)
{
    const auto l = TestSignal::layout(48000.0);
    // L is a whole number of periods of the lowest frequency: the phase at the end is a whole number of cycles.
    EXPECT_NEAR(std::remainder(TestSignal::kMarkerLowHz * l.sweepRate, 1.0), 0.0, 1e-12);
    const double endPhase = TestSignal::markerPhase(l, l.sweepRate * std::log(TestSignal::kMarkerHighHz / TestSignal::kMarkerLowHz));
    EXPECT_NEAR(std::remainder(endPhase, 2.0 * kPi), 0.0, 1e-6);
    // Its instantaneous frequency at 1 s: f1 exp(t / L).
    const double dt = 1e-6;
    const double frequency = (TestSignal::markerPhase(l, 1.0 + dt) - TestSignal::markerPhase(l, 1.0 - dt)) / (4.0 * kPi * dt);
    EXPECT_NEAR(frequency, TestSignal::kMarkerLowHz * std::exp(1.0 / l.sweepRate), 1e-3);

    const auto signal = TestSignal::generate(l);
    const auto marker = TestSignal::marker(l);
    double peak = 0.0;
    for (std::size_t n = 0; n < l.markerStart; ++n)
        peak = std::max(peak, static_cast<double>(std::fabs(signal[n])));
    EXPECT_EQ(peak, 0.0);
    for (std::size_t n = 0; n < marker.size(); n += 997)
        EXPECT_EQ(signal[l.markerStart + n], marker[n]);
    // Each step's peak is its level.
    for (std::size_t s = 0; s < TestSignal::kSteps.size(); ++s)
    {
        double stepPeak = 0.0;
        for (std::size_t n = l.windowStart(s); n < l.windowStart(s) + TestSignal::kCaptureLength; ++n)
            stepPeak = std::max(stepPeak, static_cast<double>(std::fabs(signal[n])));
        EXPECT_NEAR(20.0 * std::log10(stepPeak), TestSignal::kSteps[s].dbfs, 0.01) << s;
    }
}

TEST(SincDelay, ReadsABandLimitedSineBetweenItsSamples)
{
    for (const double frequency : { 101.0, 997.0, 4999.0, 19000.0 })
        for (const double delay : { 0.0, 0.83, -2.5, 12.25 })
        {
            std::vector<float> signal(4096);
            for (std::size_t n = 0; n < signal.size(); ++n)
                signal[n] = static_cast<float>(std::sin(2.0 * kPi * frequency * static_cast<double>(n) / 48000.0));
            const auto read = Service::SincDelay::read(signal, 1000, 2000, delay);
            double worst = 0.0;
            for (std::size_t n = 0; n < read.size(); ++n)
                worst = std::max(worst, std::fabs(read[n] - std::sin(2.0 * kPi * frequency
                                                                     * (1000.0 + static_cast<double>(n) - delay) / 48000.0)));
            EXPECT_LT(worst, frequency < 10000.0 ? 1e-4 : 1e-3) << frequency << " Hz, delay " << delay;
        }
}

TEST(TestSignalLocator, RecordingsWithoutTheSignalAreRefusedWithoutHarm)
{
    std::mt19937 random(5);
    std::normal_distribution<float> gaussian(0.0f, 0.3f);
    std::vector<float> noise(300000);
    for (float& v : noise)
        v = gaussian(random);
    auto damaged = noise;
    damaged[1234] = std::numeric_limits<float>::quiet_NaN();
    damaged[5678] = std::numeric_limits<float>::infinity();
    std::vector<float> silence(300000, 0.0f), empty;

    for (const std::vector<float>* dry : { &noise, &damaged, &silence, &empty })
    {
        const auto location = Service::TestSignalLocator::locate(*dry, *dry, 48000.0);
        EXPECT_FALSE(location.found);
        EXPECT_FALSE(location.complete);
        EXPECT_FALSE(location.error.empty());
        EXPECT_FALSE(Service::TestSignalLocator::holdsMarker(*dry, 48000.0));
    }
    EXPECT_FALSE(Service::TestSignalLocator::locate(noise, empty, 48000.0).complete);
    EXPECT_FALSE(Service::TestSignalLocator::locate(noise, noise, 0.0).complete);
}
} // namespace

namespace
{
// A step result whose curve is y = x plus a triangle of the given height centred at bumpAt (normalised inputs).
Service::TestSignalStepResult stepWithBump(double peakX, double bumpAt, double height)
{
    Service::TestSignalStepResult step;
    step.success = true;
    step.peakX = peakX;
    step.peakY = peakX;
    constexpr int kPoints = 2049;
    for (int i = 0; i < kPoints; ++i)
    {
        const double x = 2.0 * i / (kPoints - 1) - 1.0;
        step.curve.push_back(x + height * std::max(0.0, 1.0 - std::fabs(x - bumpAt) / 0.05));
    }
    return step;
}

TEST(TestSignalAnalyser, LargestDistanceSaysWhereTheCurvesPartAndAgreesWithDistanceDb)
{
    using Service::TestSignalAnalyser;
    struct Case
    {
        double bumpAt, height, expectedX; // expectedX in recording units
    };
    // The reference spans +-0.8; the other step's bump lies at a normalised input of its own (peak 0.5).
    const Case cases[] = { { 0.5, 0.1, 0.25 }, { -0.6, 0.2, -0.3 }, { 0.0, 0.05, 0.0 } };
    const auto reference = stepWithBump(0.8, 0.0, 0.0);
    for (const auto& c : cases)
    {
        const auto step = stepWithBump(0.5, c.bumpAt, c.height);
        const auto d = TestSignalAnalyser::largestDistance(step, reference);
        EXPECT_EQ(d.db, TestSignalAnalyser::distanceDb(step, reference)) << c.bumpAt;
        // Within one comparison point of the bump's peak, and as large as the bump against the reference's range.
        EXPECT_NEAR(d.x, c.expectedX, 2.0 * 0.5 / TestSignalAnalyser::kComparisonPoints) << c.bumpAt;
        EXPECT_NEAR(d.db, 20.0 * std::log10(c.height * 0.5 / 1.6), 0.5) << c.bumpAt;
    }

    // A curve against itself parts nowhere.
    EXPECT_TRUE(std::isnan(TestSignalAnalyser::largestDistance(reference, reference).x));

    // Inputs near a jump are left out: the bump's peak there is passed over, and the place moves to its flank.
    const auto step = stepWithBump(0.5, 0.5, 0.2);
    const auto whole = TestSignalAnalyser::largestDistance(step, reference);
    const auto flank = TestSignalAnalyser::largestDistance(step, reference, { 0.25 }, 0.01);
    ASSERT_TRUE(std::isfinite(flank.x));
    EXPECT_GE(std::fabs(flank.x - 0.25), 0.01);
    EXPECT_LT(flank.db, whole.db);
    EXPECT_EQ(flank.db, TestSignalAnalyser::distanceDb(step, reference, { 0.25 }, 0.01));
}
} // namespace
