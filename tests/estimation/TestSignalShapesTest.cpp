// The test-signal analysis of devices whose curves are hard to fit (a jump, corners, folds, a steep middle): every
// memoryless one is static whatever its shape, and a compander is level dependent all the same.
#include "estimation/CaptureLimits.h"
#include "estimation/TestSignal.h"
#include "estimation/TestSignalAnalysis.h"
#include "estimation/TestSignalLocation.h"
#include "estimation/TransferFunctionCaptureService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
using Service::TestSignal;
constexpr double kRate = 48000.0;
constexpr std::size_t kLead = 1000; // samples of silence before the signal
constexpr std::size_t kLatency = 3; // samples the device's output lags

using Device = std::function<std::vector<float>(const std::vector<float>&)>;

Device memoryless(double (*curve)(double))
{
    return [curve](const std::vector<float>& in) {
        std::vector<float> out(in.size());
        for (std::size_t n = 0; n < in.size(); ++n)
            out[n] = static_cast<float>(curve(in[n]));
        return out;
    };
}

double crossover(double v) { return (v < 0.0 ? -0.055 : 0.055) + 0.945 * v; } // jumps by 11 % of its peak at 0
// A crossover distortion as Debian's SWH plug-in has it (amp 0.1, smoothing 0.5): a jump of 0.1 at 0 and a dip back
// to 0 before the curve rises, so that a quiet step's output peaks right beside the jump.
double crossoverWithADip(double v)
{
    constexpr double kAmp = 0.1, kSmooth = 0.5;
    const double fade = kAmp * kSmooth + 0.0001;
    double out = std::fabs(v) - kAmp;
    if (out < 0.0)
        out *= (1.0 + out / fade) * kSmooth;
    return v < 0.0 ? -out : out;
}
// The saturating devices keep a little headroom, as a recording of them must: an output held at exactly full scale is
// what a clipped recording looks like, and gets that verdict.
double limiter(double v) { return std::clamp(2.0 * v, -0.99, 0.99); }
double wrapper(double v) // 2.5 v wrapped into -1..+1: jumps of the whole output range at +-0.4
{
    const double u = 2.5 * v;
    return u - 2.0 * std::round(u / 2.0);
}
double folder(double v) // 2.5 v folded back at +-1: corners where the curve turns
{
    double t = std::fmod(2.5 * v + 1.0, 4.0);
    t = t < 0.0 ? t + 4.0 : t;
    return t < 2.0 ? t - 1.0 : 3.0 - t;
}
double steepTanh(double v) { return 0.99 * std::tanh(20.0 * v); }

// An envelope of 100 ms sets a gain that falls by 3 dB as the level rises by 24 dB, in front of tanh(3x).
std::vector<float> compander(const std::vector<float>& in)
{
    std::vector<float> out(in.size());
    const double coefficient = 1.0 - std::exp(-1.0 / (0.1 * kRate));
    const double fullScale = 2.0 / std::acos(-1.0);
    double envelope = fullScale;
    for (std::size_t n = 0; n < in.size(); ++n)
    {
        envelope += coefficient * (std::fabs(in[n]) - envelope);
        out[n] = static_cast<float>(std::tanh(3.0 * in[n] * std::pow(std::max(envelope, 1e-3) / fullScale, -3.0 / 24.0)));
    }
    return out;
}

struct ShapeCase
{
    const char* name;
    Device device;
    bool isStatic;
    bool levelDependent;
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class TestSignalShapes : public ::testing::TestWithParam<ShapeCase>
{
};

TEST_P(TestSignalShapes, MemorylessDevicesAreStaticWhateverTheirShape)
{
    const auto& c = GetParam();
    static const auto signal = TestSignal::generate(TestSignal::layout(kRate));
    std::vector<float> dry(kLead + signal.size() + 4800, 0.0f);
    std::copy(signal.begin(), signal.end(), dry.begin() + kLead);
    const auto output = c.device(dry);
    std::vector<float> wet(dry.size(), 0.0f);
    std::copy(output.begin(), output.end() - kLatency, wet.begin() + kLatency);

    const auto location = Service::TestSignalLocator::locate(dry, wet, kRate);
    ASSERT_TRUE(location.complete) << location.error;
    const auto a = Service::TestSignalAnalyser::analyse(location, dry, wet,
                                                        Service::TransferFunctionCaptureService::kStrategyMean, 50);
    ASSERT_TRUE(a.success) << a.error;
    std::string figures;
    for (const auto& step : a.steps)
        figures += std::to_string(step.step.frequency) + " Hz " + std::to_string(step.step.dbfs) + " dBFS: invariance "
                   + std::to_string(step.invarianceDb) + " dB, memory " + std::to_string(step.diagnosis.memory.gap) + "\n";
    EXPECT_EQ(a.isStatic, c.isStatic) << figures << (a.verdicts.empty() ? "" : a.verdicts.front());
    EXPECT_EQ(a.levelDependent, c.levelDependent) << figures;
    EXPECT_FALSE(a.memory) << figures;
    EXPECT_FALSE(a.frequencyDependent) << figures;
    if (!c.isStatic)
        return;
    // A memoryless device gives no step's own fit a capture verdict either. The reference's verdicts judge the preset's
    // fit (Mean here), which may fail to follow a steep curve: that is the fit's to say, never noise or memory.
    for (std::size_t s = 0; s < a.steps.size(); ++s)
    {
        const auto& verdicts = a.steps[s].diagnosis.verdicts;
        if (s != TestSignal::kReferenceStep)
        {
            EXPECT_TRUE(verdicts.empty()) << "step " << s + 1 << ": " << verdicts.front();
            continue;
        }
        for (const auto& verdict : verdicts)
            EXPECT_NE(verdict.find("a fit that cannot follow"), std::string::npos) << verdict;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Devices, TestSignalShapes,
    ::testing::Values(ShapeCase { "CrossoverWithAJump", memoryless(crossover), true, false },
                      ShapeCase { "CrossoverWithAJumpAndADip", memoryless(crossoverWithADip), true, false },
                      ShapeCase { "HardLimiter", memoryless(limiter), true, false },
                      ShapeCase { "WaveWrapper", memoryless(wrapper), true, false },
                      ShapeCase { "WaveFolder", memoryless(folder), true, false },
                      ShapeCase { "SteepTanh", memoryless(steepTanh), true, false },
                      ShapeCase { "Compander", compander, false, true }),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The jumps the analysis leaves out are where the reference curve jumps, and only there.
TEST(TestSignalJumps, FoundWhereTheCurveJumpsAndNowhereElse)
{
    Service::TestSignalStepResult step;
    step.peakX = 0.5;
    step.peakY = 1.0;
    const auto gridCurve = [](double (*curve)(double)) {
        std::vector<double> values(static_cast<std::size_t>(Service::kCurveGridSize));
        for (int i = 0; i < Service::kCurveGridSize; ++i)
            values[static_cast<std::size_t>(i)] = curve(i * 2.0 / Service::kCurveGridLastIndex - 1.0);
        return values;
    };
    step.curve = gridCurve(crossover);
    const auto jumps = Service::TestSignalAnalyser::findJumps(step);
    ASSERT_FALSE(jumps.empty());
    for (const double jump : jumps)
        EXPECT_NEAR(jump, 0.0, 2.0 * 2.0 * step.peakX / Service::TestSignalAnalyser::kStepBins);
    for (auto* curve : { limiter, folder, steepTanh })
    {
        step.curve = gridCurve(curve);
        EXPECT_TRUE(Service::TestSignalAnalyser::findJumps(step).empty());
    }
}
} // namespace
