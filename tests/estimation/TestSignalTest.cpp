// The test signal's layout and marker, the sinc read that aligns its steps, and the locator on recordings that hold
// no test signal at all.
#include "estimation/SincDelay.h"
#include "estimation/TestSignal.h"
#include "estimation/TestSignalLocation.h"

#include <gtest/gtest.h>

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
