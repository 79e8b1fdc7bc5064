// Devices whose output does not follow the input's sign: the correlation of a full-wave rectifier is too weak to
// locate any latency and says so, while the test signal's marker reads the latency from the harmonic order that
// carries the output; the harmonics report no THD against a fundamental that is not there.
#include "estimation/CaptureDiagnostics.h"
#include "estimation/LatencyEstimation.h"
#include "estimation/MarkerLatency.h"
#include "estimation/SincDelay.h"
#include "estimation/TestSignal.h"
#include "estimation/TestSignalLocation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{
using Service::LatencyEstimation;
using Service::TestSignal;
using Shape = std::function<double(double)>;

// The correlation is expected to find no latency exactly for the devices whose even flag is set.
struct Device
{
    const char* name;
    Shape shape;
    bool even; // y depends on |x| only: no latency can come from the correlation
};

// Even a small odd term, such as 0.1 x, or the odd half of a half-wave rectifier, must still let
// the correlation find the 17-sample latency.
const Device kDevices[] = {
    { "full-wave rectifier |x|", [](double v) { return std::fabs(v); }, true },
    { "square law x^2", [](double v) { return v * v; }, true },
    { "even soft curve 1 - cos(2x)", [](double v) { return 1.0 - std::cos(2.0 * v); }, true },
    { "half-wave rectifier", [](double v) { return std::max(v, 0.0); }, false },
    { "mostly even x^2 + 0.1 x", [](double v) { return v * v + 0.1 * v; }, false },
    { "tanh(3x)", [](double v) { return std::tanh(3.0 * v); }, false },
};

// Gaussian noise through the device, Y late by delay whole samples.
struct Capture
{
    std::vector<double> x, y;
};

// X takes the source from index delay onward, and Y is the shape of the source from index 0. Y[n]
// therefore responds to X[n - delay], so Y lags X by delay samples. The source holds length +
// delay draws so both vectors have length samples.
Capture noiseThrough(const Shape& shape, int delay, std::size_t length, unsigned seed)
{
    std::mt19937_64 random(seed);
    std::normal_distribution<double> gaussian(0.0, 0.3);
    std::vector<double> source(length + static_cast<std::size_t>(delay));
    for (auto& v : source)
        v = gaussian(random);
    Capture c;
    c.x.assign(source.begin() + delay, source.end());
    for (std::size_t n = 0; n < length; ++n)
        c.y.push_back(shape(source[n]));
    return c;
}

TEST(EvenCurveLatency, TheCorrelationLocatesNoLatencyForAnEvenCurveAndStillDoesForAnyOddPart)
{
    // Each device is run at a short and a long length, and both must reach the same verdict. For
    // even curves the score must also stay below twice kWeakCorrelation.
    for (const auto& device : kDevices)
        for (const std::size_t length : { std::size_t { 8192 }, std::size_t { 131072 } })
        {
            SCOPED_TRACE(std::string(device.name) + ", " + std::to_string(length) + " samples");
            const auto c = noiseThrough(device.shape, 17, length, 3);
            const auto estimate = LatencyEstimation::estimate(c.x, c.y);
            if (device.even)
            {
                EXPECT_FALSE(estimate.found) << "latency " << estimate.latencyX;
                EXPECT_TRUE(estimate.weak);
                EXPECT_LT(estimate.score, LatencyEstimation::kWeakCorrelation * 2.0);
            }
            else
            {
                ASSERT_TRUE(estimate.found) << "strongest " << estimate.score;
                EXPECT_FALSE(estimate.weak);
                EXPECT_NEAR(estimate.latencyX, 17.0, 0.05);
            }
        }
}

TEST(EvenCurveLatency, UnrelatedSignalsAreWeakButSilenceIsNot)
{
    // Different seeds give unrelated noise, which must be reported weak. A silent Y must be
    // neither found nor weak.
    const auto a = noiseThrough([](double v) { return v; }, 0, 65536, 1);
    const auto b = noiseThrough([](double v) { return v; }, 0, 65536, 2);
    const auto unrelated = LatencyEstimation::estimate(a.x, b.x);
    EXPECT_FALSE(unrelated.found);
    EXPECT_TRUE(unrelated.weak);
    const std::vector<double> silence(65536, 0.0);
    const auto silent = LatencyEstimation::estimate(a.x, silence);
    EXPECT_FALSE(silent.found);
    EXPECT_FALSE(silent.weak) << "silence is its own reason";
}

TEST(EvenCurveHarmonics, AnAbsentFundamentalIsNamedInsteadOfAHugeThd)
{
    struct Case
    {
        const char* name;
        Shape shape;
        bool absent;
        int strongest;
    };
    // strongest is the harmonic order expected to dominate. An odd term of 1e-4 x still leaves the
    // fundamental counted as absent, while x^2 + x has a full one.
    const Case cases[] = {
        { "full-wave rectifier", [](double v) { return std::fabs(v); }, true, 2 },
        { "x^2 + 1e-4 x", [](double v) { return v * v + 1e-4 * v; }, true, 2 },
        { "half-wave rectifier", [](double v) { return std::max(v, 0.0); }, false, 1 },
        { "x^2 + x", [](double v) { return v * v + v; }, false, 1 },
        { "tanh(3x)", [](double v) { return std::tanh(3.0 * v); }, false, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<double> curve(16384);
        // Samples each shape at 16384 points spanning -1 to 1, with the first and last points
        // landing exactly on the ends.
        for (std::size_t i = 0; i < curve.size(); ++i)
            curve[i] = c.shape(2.0 * static_cast<double>(i) / 16383.0 - 1.0);
        const auto h = Service::CaptureDiagnostics::harmonics(curve);
        EXPECT_EQ(h.fundamentalAbsent, c.absent) << "fundamental " << h.fundamentalDb << " dB";
        EXPECT_EQ(h.strongest, c.strongest);
        if (c.absent)
        {
            EXPECT_LT(h.fundamentalDb, Service::CaptureDiagnostics::kFundamentalAbsentDb);
        }
        else
        {
            EXPECT_LT(h.thdPercent, 1000.0);
        }
    }
}

// The test signal at 48 kHz through the device, the wet recording late by delay samples (a fraction allowed).
struct SignalRecording
{
    std::vector<float> dry, wet;
};

// Delays the dry 48 kHz test signal by a possibly fractional amount through SincDelay and shapes
// every sample. Noise uses the fixed seed 9 and is drawn only when its deviation is positive.
SignalRecording testSignalThrough(const Shape& shape, double delay, double noise = 0.0)
{
    const auto layout = TestSignal::layout(48000.0);
    SignalRecording r;
    r.dry = TestSignal::generate(layout);
    const auto late = Service::SincDelay::read(r.dry, 0, r.dry.size(), delay);
    std::mt19937_64 random(9);
    std::normal_distribution<double> gaussian(0.0, noise);
    for (const double v : late)
        r.wet.push_back(static_cast<float>(shape(v) + (noise > 0.0 ? gaussian(random) : 0.0)));
    return r;
}

TEST(EvenCurveMarker, TheMarkerReadsTheLatencyFromTheOrderThatCarriesTheOutput)
{
    struct Case
    {
        const char* name;
        Shape shape;
        double delay;
        int order;
    };
    // order is the harmonic the marker must read latency from: 2 for the rectifier and square law,
    // 1 where a fundamental survives.
    const Case cases[] = {
        { "full-wave rectifier", [](double v) { return std::fabs(v); }, 12.3, 2 },
        { "full-wave rectifier, dry late", [](double v) { return std::fabs(v); }, -7.9, 2 },
        { "square law", [](double v) { return 2.0 * v * v; }, 40.0, 2 },
        { "half-wave rectifier", [](double v) { return std::max(v, 0.0); }, 12.3, 1 },
        { "tanh(3x)", [](double v) { return std::tanh(3.0 * v); }, 3.6, 1 },
        { "inverting clipper", [](double v) { return -std::clamp(2.0 * v, -0.8, 0.8); }, 5.0, 1 },
        // Folded so far that the third harmonic of the half-scale marker outweighs its fundamental.
        { "wave-wrapper sin(9x)", [](double v) { return std::sin(9.0 * v); }, 5.25, 3 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto r = testSignalThrough(c.shape, c.delay);
        // A negative delay models the dry recording arriving late. The wet is rebuilt from the
        // undelayed dry, and the dry is replaced by its copy delayed by -delay, so the expected
        // latency is negative.
        if (c.delay < 0.0)
        {
            // Dry late: the recording of the dry signal is the one delayed.
            const auto late = Service::SincDelay::read(r.dry, 0, r.dry.size(), -c.delay);
            r.wet.clear();
            for (const float v : r.dry)
                r.wet.push_back(static_cast<float>(c.shape(v)));
            r.dry.assign(late.begin(), late.end());
        }
        const auto location = Service::TestSignalLocator::locate(r.dry, r.wet, 48000.0);
        ASSERT_TRUE(location.found) << location.error << " score " << location.markerScore;
        ASSERT_TRUE(location.complete) << location.error;
        EXPECT_TRUE(location.latencyFound);
        EXPECT_EQ(location.latencyOrder, c.order);
        EXPECT_NEAR(location.latency, c.delay, 0.02);
        EXPECT_LT(location.uncertainty, 0.1);
        // Only the inverting clipper flips its output's sign, so only it may be reported inverted.
        EXPECT_EQ(location.inverted, c.name == std::string("inverting clipper"));
    }
}

TEST(EvenCurveMarker, AnUncertainLatencyIsRefusedNotApplied)
{
    // A rectifier whose output is buried 26 dB under noise: its quarters no longer agree to a sample.
    const auto r = testSignalThrough([](double v) { return std::fabs(v); }, 12.3, 2.0);
    const auto location = Service::TestSignalLocator::locate(r.dry, r.wet, 48000.0);
    // The marker must still be found. Only the latency is withheld, and the error text must name
    // the disagreement, the noise and the manual fallback.
    ASSERT_TRUE(location.found);
    EXPECT_FALSE(location.complete);
    EXPECT_FALSE(location.latencyFound);
    EXPECT_GT(location.uncertainty, Service::MarkerLatencyReader::kMaxUncertainty);
    EXPECT_NE(location.error.find("quarters disagree"), std::string::npos) << location.error;
    EXPECT_NE(location.error.find("the mark of noise"), std::string::npos) << location.error;
    EXPECT_NE(location.error.find("set it by hand"), std::string::npos) << location.error;
    EXPECT_EQ(location.layout.stepLength, TestSignal::layout(48000.0).stepLength) << "the rest of the location stands";
}

TEST(EvenCurveMarker, OrderSweepsAreTheMarkerAtWholeMultiplesOfItsPhase)
{
    const auto layout = TestSignal::layout(48000.0);
    const auto marker = TestSignal::marker(layout);
    const auto first = Service::MarkerLatencyReader::orderSweep(layout, 1000, 1000, marker.size(), 1, false);
    // Between its fades the first order is the marker itself, up to 0.4 of the rate (19.2 kHz).
    const double live = layout.sweepRate * std::log(19200.0 / TestSignal::kMarkerLowHz) * 48000.0;
    // Starts at sample 200 and stops 500 samples short of the 19.2 kHz point, staying clear of
    // both fades. It checks every 97th sample.
    for (std::size_t n = 200; n < static_cast<std::size_t>(live) - 500; n += 97)
        ASSERT_NEAR(TestSignal::kMarkerAmplitude * first[n], marker[n], 1e-6) << n;
    // Order 2 stops before twice its frequency passes 0.4 of the rate: 9.6 kHz of the fundamental.
    const auto second = Service::MarkerLatencyReader::orderSweep(layout, 0, 0, marker.size(), 2, true);
    // stop is sweepRate times the log of 9600 over kMarkerLowHz, times 48000. That is the sample
    // where the fundamental reaches 9.6 kHz, and every sample after it must be exactly zero.
    const double stop = layout.sweepRate * std::log(9600.0 / TestSignal::kMarkerLowHz) * 48000.0;
    for (std::size_t n = static_cast<std::size_t>(stop) + 1; n < marker.size(); ++n)
        ASSERT_EQ(second[n], 0.0) << n;
    // Near the start, order 2 is the cosine of twice the marker's phase at unit amplitude.
    EXPECT_NEAR(second[200], std::cos(2.0 * TestSignal::markerPhase(layout, 200.0 / 48000.0)), 1e-9);
}
} // namespace
