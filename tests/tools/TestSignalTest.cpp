// The test signal end to end on the user's path: `signal` writes it, synthetic devices written here play it (with a
// fractional latency, noise, memory, compression, filtering or drift), `measure` analyses the dry and wet files, and
// the report's test_signal section and verdicts must say what each device is. Also recordings that start early,
// stop short or miss the marker.
#include "ToolTestSupport.h"

#include "TestSignalPicture.h"
#include "support/ReviewImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

namespace
{
constexpr double kRate = 48000.0;
constexpr double kLatency = 0.83;   // samples the devices' output lags their input
constexpr double kLatencyTolerance = 0.01;
constexpr int kSincReach = 32;      // taps each side of the fractional delay

using tool_test::writtenSignal;

double kaiser(double u) // u in -1..1
{
    const auto i0 = [](double v) {
        double sum = 1.0, term = 1.0;
        for (int k = 1; k < 40; ++k)
        {
            term *= (v / (2.0 * k)) * (v / (2.0 * k));
            sum += term;
        }
        return sum;
    };
    constexpr double kBeta = 9.0;
    return i0(kBeta * std::sqrt(std::max(0.0, 1.0 - u * u))) / i0(kBeta);
}

// The signal delayed by kLatency samples through a Kaiser-windowed sinc centred on the fractional position: linear
// phase, so every frequency is delayed by exactly that much.
const std::vector<double>& delayedSignal()
{
    static const std::vector<double> delayed = [] {
        const auto& x = writtenSignal();
        const double whole = std::floor(kLatency), fraction = kLatency - whole;
        std::vector<double> taps;
        for (int k = -kSincReach + 1; k <= kSincReach; ++k)
        {
            const double t = k - fraction; // y[n] = sum x[n - whole - k] taps[k]: the sinc evaluated at k - fraction
            const double sinc = t == 0.0 ? 1.0 : std::sin(M_PI * t) / (M_PI * t);
            taps.push_back(sinc * kaiser(t / (kSincReach + 1)));
        }
        std::vector<double> out(x.size(), 0.0);
        for (std::size_t n = 0; n < x.size(); ++n)
        {
            double sum = 0.0;
            for (int k = -kSincReach + 1; k <= kSincReach; ++k)
            {
                const long long index = static_cast<long long>(n) - static_cast<long long>(whole) - k;
                if (index >= 0 && index < static_cast<long long>(x.size()))
                    sum += x[static_cast<std::size_t>(index)] * taps[static_cast<std::size_t>(k + kSincReach - 1)];
            }
            out[n] = sum;
        }
        return out;
    }();
    return delayed;
}

// A device: its output for the whole (delayed) input, sample by sample, with whatever state it keeps.
using Device = std::function<std::vector<double>(const std::vector<double>&)>;

Device memoryless(double (*f)(double))
{
    return [f](const std::vector<double>& in) {
        std::vector<double> out(in.size());
        std::transform(in.begin(), in.end(), out.begin(), f);
        return out;
    };
}

double tanh3(double v) { return std::tanh(3.0 * v); }
double crossover(double v) { return (v < 0.0 ? -0.055 : 0.055) + 0.945 * v; } // jumps by 11 % of its peak at 0
double wrapper(double v) // 2.5 v wrapped into -1..+1: jumps of the whole output range at +-0.4
{
    const double u = 2.5 * v;
    return u - 2.0 * std::round(u / 2.0);
}
double invertingTanh(double v) { return -std::tanh(2.0 * v); }

// Mechanical play of half-width 0.1 in front of tanh(3x).
std::vector<double> backlash(const std::vector<double>& in)
{
    std::vector<double> out(in.size());
    double position = 0.0;
    for (std::size_t n = 0; n < in.size(); ++n)
    {
        position = std::clamp(position, in[n] - 0.1, in[n] + 0.1);
        out[n] = tanh3(position);
    }
    return out;
}

// A compressor in front of tanh(3x): an envelope with a 100 ms time constant sets a gain that falls by 3 dB as the
// level rises by 24 dB (ratio 8:7), equal to 1 at a 0 dBFS sine.
std::vector<double> compressor(const std::vector<double>& in)
{
    std::vector<double> out(in.size());
    const double coefficient = 1.0 - std::exp(-1.0 / (0.1 * kRate));
    const double fullScale = 2.0 / M_PI; // mean |sin|
    double envelope = fullScale;
    for (std::size_t n = 0; n < in.size(); ++n)
    {
        envelope += coefficient * (std::fabs(in[n]) - envelope);
        const double gain = std::pow(std::max(envelope, 1e-3) / fullScale, -3.0 / 24.0);
        out[n] = tanh3(gain * in[n]);
    }
    return out;
}

// A first-order low-pass at 2 kHz (impulse invariant) in front of tanh(3x).
std::vector<double> lowPass(const std::vector<double>& in)
{
    std::vector<double> out(in.size());
    const double a = std::exp(-2.0 * M_PI * 2000.0 / kRate);
    double state = 0.0;
    for (std::size_t n = 0; n < in.size(); ++n)
    {
        state = (1.0 - a) * in[n] + a * state;
        out[n] = tanh3(state);
    }
    return out;
}

// tanh(3x) followed by a gain that rises by 1 dB from the first sample to the last.
std::vector<double> drifting(const std::vector<double>& in)
{
    std::vector<double> out(in.size());
    for (std::size_t n = 0; n < in.size(); ++n)
        out[n] = std::pow(10.0, static_cast<double>(n) / static_cast<double>(in.size()) / 20.0) * tanh3(in[n]);
    return out;
}

enum class Expect
{
    Yes,
    No,
    Either
};

struct Case
{
    const char* name;
    Device device;
    double noiseDb;    // white noise added to the output, relative to a full-scale sine's RMS through tanh(3x)
    Expect isStatic, levelDependent, frequencyDependent, drifts, memory;
    double latencyTolerance; // the marker's latency against kLatency
    double maxLevelInvarianceDb;
    bool dryLate = false; // the dry recording, not the device, is kLatency late
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class TestSignalTableTest : public ::testing::TestWithParam<Case>
{
};

struct Files
{
    std::vector<float> dry, wet;
};

Files play(const Device& device, double noiseDb, double leadSeconds = 0.0, bool dryLate = false)
{
    const std::vector<double> onTime(writtenSignal().begin(), writtenSignal().end());
    const auto& x = dryLate ? delayedSignal() : onTime;
    const auto y = device(dryLate ? onTime : delayedSignal());
    std::mt19937 random(20);
    std::normal_distribution<double> gaussian(0.0, 0.79 * std::pow(10.0, noiseDb / 20.0)); // 0.79: RMS of tanh(3 sin)
    const auto lead = static_cast<std::size_t>(leadSeconds * kRate);
    Files f { std::vector<float>(lead, 0.0f), std::vector<float>(lead, 0.0f) };
    for (std::size_t n = 0; n < lead; ++n)
        f.wet[n] = static_cast<float>(gaussian(random));
    for (std::size_t n = 0; n < x.size(); ++n)
    {
        f.dry.push_back(static_cast<float>(x[n]));
        f.wet.push_back(static_cast<float>(y[n] + gaussian(random)));
    }
    return f;
}

tool_test::RunResult measure(const Files& f, const juce::File& folder, std::vector<std::string> extra = { "--test-signal" })
{
    EXPECT_TRUE(tool_test::writeAudio(folder.getChildFile("dry.wav"), { f.dry }, kRate));
    EXPECT_TRUE(tool_test::writeAudio(folder.getChildFile("wet.wav"), { f.wet }, kRate));
    std::vector<std::string> args { "measure", "dry.wav", "wet.wav", "-o", "c.tfunc", "--report=r.json", "--png=c.png" };
    args.insert(args.end(), extra.begin(), extra.end());
    return tool_test::run(args, folder);
}

void expectFlag(const juce::var& section, const char* key, Expect expected)
{
    if (expected != Expect::Either)
    {
        EXPECT_EQ(static_cast<bool>(section[key]), expected == Expect::Yes) << key;
    }
}

double largestInvariance(const juce::var& entries)
{
    double largest = -1000.0;
    if (const auto* array = entries.getArray())
        for (const auto& entry : *array)
            if (! entry["invariance_db"].isVoid())
                largest = std::max(largest, static_cast<double>(entry["invariance_db"]));
    return largest;
}

TEST_P(TestSignalTableTest, AnalysisSaysWhatTheDeviceIs)
{
    const auto& c = GetParam();
    ASSERT_FALSE(writtenSignal().empty());
    test_support::ScratchFolder scratch;
    const auto run = measure(play(c.device, c.noiseDb, 0.0, c.dryLate), scratch.get());
    ASSERT_EQ(run.status, 0) << run.err;
    const auto report = juce::JSON::parse(scratch.get().getChildFile("r.json").loadFileAsString());
    const auto section = report["test_signal"];
    ASSERT_TRUE(section.isObject()) << run.out;

    EXPECT_EQ(static_cast<int>(section["version"]), 1);
    EXPECT_EQ(section["latency"]["side"].toString(), c.dryLate ? "y" : "x");
    EXPECT_NEAR(static_cast<double>(section["latency"]["samples"]), kLatency, c.latencyTolerance) << run.out;
    expectFlag(section, "static", c.isStatic);
    expectFlag(section, "level_dependent", c.levelDependent);
    expectFlag(section, "frequency_dependent", c.frequencyDependent);
    expectFlag(section, "drifting", c.drifts);
    expectFlag(section, "memory", c.memory);
    EXPECT_LT(largestInvariance(section["levels"]), c.maxLevelInvarianceDb) << run.out;
    ASSERT_EQ(section["levels"].size(), 6);
    ASSERT_EQ(section["frequencies"].size(), 3);

    // The verdicts: the static one alone, or one per dependence found; each printed after the files.
    const auto* verdicts = section["verdicts"].getArray();
    ASSERT_NE(verdicts, nullptr);
    ASSERT_FALSE(verdicts->isEmpty());
    const auto has = [&](const char* start) {
        return std::any_of(verdicts->begin(), verdicts->end(), [&](const juce::var& v) { return v.toString().startsWith(start); });
    };
    EXPECT_EQ(has("The device is static within"), static_cast<bool>(section["static"]));
    EXPECT_EQ(has("The curve depends on level"), static_cast<bool>(section["level_dependent"]));
    EXPECT_EQ(has("The curve depends on frequency"), static_cast<bool>(section["frequency_dependent"]));
    EXPECT_EQ(has("The device drifts"), static_cast<bool>(section["drifting"]));
    EXPECT_EQ(has("At the marker's latency"), static_cast<bool>(section["memory"]));
    for (const auto& verdict : *verdicts)
        EXPECT_NE(run.out.find("Verdict: " + verdict.toString().toStdString()), std::string::npos);

    EXPECT_TRUE(scratch.get().getChildFile("c.tfunc").existsAsFile());

    // The picture: both panels, with the level curves from the quiet blue to the loud orange in the left one.
    const auto image = juce::ImageFileFormat::loadFrom(scratch.get().getChildFile("c.png"));
    ASSERT_TRUE(image.isValid());
    test_support::saveReviewPng(image, "ondrel-durud-review", juce::String("test-signal-") + c.name);
    EXPECT_EQ(image.getWidth(), ondrel_cli::TestSignalPicture::kWidth);
    const auto count = [&](int x0, int x1, auto&& match) {
        int found = 0;
        for (int y = 0; y < image.getHeight(); y += 2)
            for (int x = x0; x < x1; x += 2)
                found += match(image.getPixelAt(x, y)) ? 1 : 0;
        return found;
    };
    const auto blue = [](juce::Colour p) { return p.getBlue() > 200 && p.getRed() < 120; };
    const auto orange = [](juce::Colour p) { return p.getRed() > 200 && p.getBlue() < 100 && p.getGreen() > 120; };
    const int half = image.getWidth() / 2;
    EXPECT_GT(count(0, half, blue), 20);
    EXPECT_GT(count(0, half, orange), 20);
    EXPECT_GT(count(half, image.getWidth(), orange), 20); // the reference again, among the frequencies
}

// The verdicts' thresholds live in TestSignalAnalyser; the latency tolerances and the -50 dB bound are the asked accuracy.
INSTANTIATE_TEST_SUITE_P(
    Devices, TestSignalTableTest,
    ::testing::Values(
        Case { "tanh at 60 dB SNR", memoryless(tanh3), -60.0, Expect::Yes, Expect::No, Expect::No, Expect::No,
               Expect::No, kLatencyTolerance, -50.0 },
        Case { "tanh with -40 dB noise", memoryless(tanh3), -40.0, Expect::Yes, Expect::No, Expect::No, Expect::No,
               Expect::No, 0.02, -45.0 },
        // Hysteresis moves the sweep's apparent delay (by 0.45 samples here); the memory is found all the same.
        Case { "backlash before tanh", backlash, -60.0, Expect::No, Expect::Either, Expect::Either, Expect::Either,
               Expect::Yes, 1.0, 0.0 },
        Case { "compressor before tanh", compressor, -60.0, Expect::No, Expect::Yes, Expect::Either, Expect::No,
               Expect::No, 0.05, 0.0 },
        // The filter's group delay (3.8 samples at low frequencies) adds to the latency.
        Case { "low-pass before tanh", lowPass, -60.0, Expect::No, Expect::Either, Expect::Yes, Expect::No,
               Expect::Either, 5.0, 0.0 },
        Case { "gain drifting by 1 dB", drifting, -60.0, Expect::No, Expect::No, Expect::No, Expect::Yes, Expect::No,
               kLatencyTolerance, 0.0 },
        Case { "inverting, the dry recording late", memoryless(invertingTanh), -60.0, Expect::Yes, Expect::No, Expect::No,
               Expect::No, Expect::No, kLatencyTolerance, -50.0, true },
        // Curves that jump: each step's fit smears the jump over its own bins, which must not read as level dependence.
        Case { "crossover with a jump", memoryless(crossover), -60.0, Expect::Yes, Expect::No, Expect::No, Expect::No,
               Expect::No, kLatencyTolerance, -45.0 },
        Case { "wave-wrapper", memoryless(wrapper), -60.0, Expect::Yes, Expect::No, Expect::No, Expect::No, Expect::No,
               0.05, -45.0 }),
    [](const ::testing::TestParamInfo<Case>& param) {
        std::string name = param.param.name;
        std::replace_if(name.begin(), name.end(), [](char ch) { return ! std::isalnum(static_cast<unsigned char>(ch)); }, '_');
        return name;
    });

TEST(TestSignalTest, RecordingStartingEarlyIsRecognisedWithoutTheOption)
{
    test_support::ScratchFolder scratch;
    const auto run = measure(play(memoryless(tanh3), -60.0, 1.234), scratch.get(), {});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("Recognised the test signal in dry.wav", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("found 1.734 s into the recording"), std::string::npos) << run.out; // 1.234 + 0.5 lead
    const auto section = juce::JSON::parse(scratch.get().getChildFile("r.json").loadFileAsString())["test_signal"];
    EXPECT_NEAR(static_cast<double>(section["latency"]["samples"]), kLatency, kLatencyTolerance);
    EXPECT_TRUE(static_cast<bool>(section["static"]));
}

TEST(TestSignalTest, IncompleteRecordingsNameWhatIsMissingAndWriteNothing)
{
    const auto full = play(memoryless(tanh3), -60.0);
    struct Cut
    {
        const char* name;
        std::size_t from, to; // the part of the recording kept
        const char* message;
    };
    const std::size_t length = full.dry.size();
    const Cut cuts[] = {
        { "stops during the 4999 Hz step", 0, length * 8 / 10,
          "ondrel-durud: error: test signal: the recording stops before the test signal ends: it holds 7 of the 9 steps, "
          "missing step 8 (4999 Hz at 0 dBFS), step 9 (997 Hz at 0 dBFS, repeated); record until the signal has ended" },
        { "starts after the marker began", static_cast<std::size_t>(kRate), length,
          "ondrel-durud: error: test signal: no test-signal marker (the opening sweep) in the dry recording" },
    };
    for (const auto& cut : cuts)
    {
        SCOPED_TRACE(cut.name);
        test_support::ScratchFolder scratch;
        Files part;
        part.dry.assign(full.dry.begin() + static_cast<std::ptrdiff_t>(cut.from), full.dry.begin() + static_cast<std::ptrdiff_t>(cut.to));
        part.wet.assign(full.wet.begin() + static_cast<std::ptrdiff_t>(cut.from), full.wet.begin() + static_cast<std::ptrdiff_t>(cut.to));
        const auto run = measure(part, scratch.get());
        EXPECT_EQ(run.status, ondrel_cli::kExitFailure);
        EXPECT_EQ(run.err.rfind(cut.message, 0), 0u) << run.err;
        EXPECT_EQ(tool_test::fileNamesIn(scratch.get()), juce::StringArray({ "dry.wav", "wet.wav" }));
    }
}
} // namespace
