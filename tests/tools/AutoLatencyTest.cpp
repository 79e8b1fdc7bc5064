// --auto-latency finds known whole and fractional delays of either signal through nonlinear devices, in the window the
// measurement uses.
#include "ToolTestSupport.h"

#include "Measurement.h"

#include <gtest/gtest.h>

namespace
{
constexpr double kTolerance = 0.02; // samples: two steps of the latency parameters, tighter than the 0.1 asked for

enum class Signal
{
    MultiTone,
    Sine, // the usual full-scale test tone: 100 Hz at 48 kHz, a period of 480 samples
    Tone997 // 997 Hz at 48 kHz, where a whole-sample search used to lock onto a later, anti-phase period
};

// One parameterised case: a signal, a known delay, a device applied to Y, and the capture window
// passed to estimateLatency.
struct DelayCase
{
    const char* name;
    Signal signal;
    double delay; // negative: X is the late one
    // Each device is a nonlinear map from a sample to a sample.
    double (*device)(double);
    int captureLength;
};

double softClip(double v) { return std::tanh(2.0 * v); }
// This is the only device with a negative slope; the test expects inverted to be reported for it
// alone.
double invertingClip(double v) { return -std::tanh(3.0 * v); }
// Subtracting tanh(0.3) keeps device(0) at 0, while the +0.3 makes the curve asymmetric.
double asymmetric(double v) { return std::tanh(1.5 * v + 0.3) - std::tanh(0.3); }
double tanh3(double v) { return std::tanh(3.0 * v); }

// t may be fractional, which lets record evaluate the delayed signal exactly.
double source(Signal signal, double t)
{
    switch (signal)
    {
    case Signal::Sine: return std::sin(2.0 * M_PI * t / 480.0);
    case Signal::Tone997: return std::sin(2.0 * M_PI * 997.0 * t / 48000.0);
    // MultiTone falls through to tool_test::multiTone after the switch.
    case Signal::MultiTone: break;
    }
    return tool_test::multiTone(t);
}

// X(n) = s(n), Y(n) = device(s(n - delay)): the delayed signal evaluated exactly, not interpolated.
void record(const DelayCase& c, int samples, std::vector<float>& x, std::vector<float>& y)
{
    x.resize(static_cast<size_t>(samples));
    y.resize(x.size());
    for (int n = 0; n < samples; ++n)
    {
        x[static_cast<size_t>(n)] = static_cast<float>(source(c.signal, n));
        // With a negative delay, Y is evaluated ahead of X, so X is the late one.
        y[static_cast<size_t>(n)] = static_cast<float>(c.device(source(c.signal, n - c.delay)));
    }
}

class AutoLatencyTest : public ::testing::TestWithParam<DelayCase>
{
};
} // namespace

TEST_P(AutoLatencyTest, FindsTheDelayWithinATenthOfASample)
{
    const auto& c = GetParam();
    std::vector<float> x, y;
    record(c, 100000, x, y);
    const auto estimate = ondrel_cli::Measurement::estimateLatency(ondrel_cli::Measurement::historySnapshot(x, y), c.captureLength);
    ASSERT_TRUE(estimate.found);
    // With a delay of 12.5, latencyX is 12.5 and latencyY is 0. With -3.3, latencyY is 3.3 and
    // latencyX is 0.
    EXPECT_NEAR(estimate.latencyX - estimate.latencyY, c.delay, kTolerance);
    // Only one channel may carry latency; the other must be exactly zero.
    EXPECT_TRUE(estimate.latencyX == 0.0 || estimate.latencyY == 0.0);
    EXPECT_EQ(estimate.inverted, c.device == invertingClip);
    // The pure tones must be flagged as periodic, and the multi-tone must not be.
    EXPECT_EQ(estimate.periodic, c.signal != Signal::MultiTone);
    EXPECT_GT(estimate.score, 0.9);
}

// Each case is named after its name field, so a failure reports which delay and device failed.
INSTANTIATE_TEST_SUITE_P(
    Delays, AutoLatencyTest,
    ::testing::Values(DelayCase { "Whole37Tanh", Signal::MultiTone, 37.0, softClip, 65536 },
                      DelayCase { "Half12Tanh", Signal::MultiTone, 12.5, softClip, 65536 },
                      DelayCase { "Fraction3p3Tanh16k", Signal::MultiTone, 3.3, softClip, 16384 },
                      DelayCase { "Fraction200p75Inverting", Signal::MultiTone, 200.75, invertingClip, 32768 },
                      DelayCase { "Fraction0p4Asymmetric", Signal::MultiTone, 0.4, asymmetric, 65536 },
                      DelayCase { "Edge512Tanh", Signal::MultiTone, 512.0, softClip, 65536 },
                      DelayCase { "Whole37SineTanh", Signal::Sine, 37.0, softClip, 65536 },
                      DelayCase { "Fraction12p5SineTanh", Signal::Sine, 12.5, softClip, 65536 },
                      DelayCase { "Half2p5Tone997Tanh3", Signal::Tone997, 2.5, tanh3, 131072 },
                      DelayCase { "XLate3p3Tanh", Signal::MultiTone, -3.3, softClip, 65536 }),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(AutoLatencyCommandTest, MeasuresWithTheEstimateAsLatencyX)
{
    test_support::ScratchFolder scratch;
    std::vector<float> x, y;
    // A delay of 12.5 through softClip, with both channels written into one stereo file.
    record({ "", Signal::MultiTone, 12.5, softClip, 65536 }, 70000, x, y);
    ASSERT_TRUE(tool_test::writeAudio(scratch.get().getChildFile("xy.wav"), { x, y }, 48000.0));

    const auto automatic = tool_test::run({ "measure", "xy.wav", "--auto-latency", "-o", "auto.tfunc" }, scratch.get());
    ASSERT_EQ(automatic.status, 0) << automatic.err;
    // The estimate must be the first line of standard output.
    const auto line = juce::String(automatic.out).upToFirstOccurrenceOf("\n", false, false);
    ASSERT_TRUE(line.startsWith("Estimated latency of Y against X: ")) << line;
    const double printed = line.fromFirstOccurrenceOf(": ", false, false).getDoubleValue();
    EXPECT_NEAR(printed, 12.5, kTolerance);

    // The printed estimate is formatted to two decimals and passed as --latency-x. Identical
    // .tfunc files show that the automatic run measured with that latency applied to X.
    const auto manual = tool_test::run({ "measure", "xy.wav", "--latency-x=" + juce::String(printed, 2).toStdString(),
                                         "-o", "manual.tfunc" }, scratch.get());
    ASSERT_EQ(manual.status, 0) << manual.err;
    EXPECT_EQ(scratch.get().getChildFile("auto.tfunc").loadFileAsString(),
              scratch.get().getChildFile("manual.tfunc").loadFileAsString());
    // The automatic run's output must also state the latency X it used, in the same two-decimal
    // form.
    EXPECT_NE(automatic.out.find("latency X " + juce::String(printed, 2).toStdString()), std::string::npos) << automatic.out;
}
