// Latency estimation finds exact fractional delays of either signal through memoryless devices, for tones, a slow
// triangle and noise, and says when a repeating signal leaves the latency known only modulo its period.
#include "estimation/CrossCorrelation.h"
#include "estimation/LatencyEstimation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{
using Service::LatencyEstimation;
constexpr double kSampleRate = 48000.0;
constexpr double kTolerance = 0.02; // samples
constexpr std::size_t kLength = 32768;
const double kPi = std::acos(-1.0);

enum class Source
{
    Sine997,
    Sine1k, // a whole number of samples per period
    Sine100,
    Sine5k,
    SlowTriangle,
    WhiteNoise
};

enum class Device
{
    Tanh,
    HardClip,
    Diode,
    InvertingClip
};

// The noise: a sum of many tones at random frequencies across the audio band with random phases, so that it can
// be evaluated exactly at any time.
struct NoiseTone
{
    double omega, phase, amplitude;
};

const std::vector<NoiseTone>& noiseTones()
{
    static const auto kTones = [] {
        std::mt19937_64 random(13);
        std::uniform_real_distribution<double> frequency(20.0, 20000.0), phase(0.0, 2.0 * kPi);
        std::vector<NoiseTone> tones(96);
        for (auto& t : tones)
            t = { 2.0 * kPi * frequency(random) / kSampleRate, phase(random), 0.35 / std::sqrt(48.0) };
        return tones;
    }();
    return kTones;
}

double periodOf(Source source)
{
    switch (source)
    {
    case Source::Sine997: return kSampleRate / 997.0;
    case Source::Sine1k: return kSampleRate / 1000.0;
    case Source::Sine100: return kSampleRate / 100.0;
    case Source::Sine5k: return kSampleRate / 5000.0;
    case Source::SlowTriangle: return kSampleRate / 47.0;
    case Source::WhiteNoise: return 0.0;
    }
    return 0.0;
}

// The source at time t samples, full scale.
double sourceAt(Source source, double t)
{
    const double period = periodOf(source);
    if (source == Source::SlowTriangle)
    {
        const double phase = t / period + 0.25;
        return 4.0 * std::abs(phase - std::floor(phase) - 0.5) - 1.0;
    }
    if (source != Source::WhiteNoise)
        return std::sin(2.0 * kPi * t / period);
    double sum = 0.0;
    for (const auto& tone : noiseTones())
        sum += tone.amplitude * std::sin(tone.omega * t + tone.phase);
    return sum;
}

// s(n - shift) for n = 0 .. kLength - 1; the noise, dear to evaluate, is kept per shift.
const std::vector<double>& sampled(Source source, double shift)
{
    static std::map<std::pair<int, double>, std::vector<double>> cache;
    auto& values = cache[{ static_cast<int>(source), shift }];
    if (values.empty())
    {
        values.resize(kLength);
        for (std::size_t n = 0; n < kLength; ++n)
            values[n] = sourceAt(source, static_cast<double>(n) - shift);
    }
    return values;
}

bool inverts(Device device) { return device == Device::InvertingClip; }

double through(Device device, double v)
{
    switch (device)
    {
    case Device::Tanh: return std::tanh(3.0 * v);
    case Device::HardClip: return std::clamp(1.5 * v, -1.0, 1.0);
    case Device::Diode: return v > 0.0 ? 0.6 * std::tanh(v / 0.6) : v; // clips only the positive half
    case Device::InvertingClip: return -std::clamp(2.0 * v, -1.0, 1.0);
    }
    return v;
}

struct Recording
{
    std::vector<double> x, y;
};

// delay > 0: Y(n) = device(s(n - delay)), X(n) = s(n); delay < 0: X is the late one, X(n) = s(n + delay).
Recording record(Source source, Device device, double delay, bool noisy)
{
    Recording r;
    r.x = sampled(source, delay < 0.0 ? -delay : 0.0);
    const auto& drive = sampled(source, delay > 0.0 ? delay : 0.0);
    r.y.resize(drive.size());
    std::transform(drive.begin(), drive.end(), r.y.begin(), [device](double v) { return through(device, v); });
    if (noisy)
    {
        std::mt19937_64 random(static_cast<std::uint64_t>(1000.0 * delay + 7.0) ^ (static_cast<std::uint64_t>(source) << 20)
                               ^ (static_cast<std::uint64_t>(device) << 24));
        std::normal_distribution<double> noise(0.0, 1e-3); // -60 dB against full scale
        for (auto* values : { &r.x, &r.y })
            for (auto& v : *values)
                v += noise(random);
    }
    return r;
}

using Case = std::tuple<Source, Device, double, bool>;

class LatencyTable : public ::testing::TestWithParam<Case>
{
};

TEST_P(LatencyTable, FindsTheDelayToAFiftiethOfASample)
{
    const auto [source, device, delay, noisy] = GetParam();
    const auto r = record(source, device, delay, noisy);
    const auto estimate = LatencyEstimation::estimate(r.x, r.y);
    ASSERT_TRUE(estimate.found);
    EXPECT_TRUE(estimate.latencyX == 0.0 || estimate.latencyY == 0.0);
    EXPECT_GT(estimate.score, 0.5);
    if (!inverts(device))
    {
        EXPECT_FALSE(estimate.inverted);
    }

    const double found = estimate.latencyX - estimate.latencyY;
    const double period = periodOf(source);
    ASSERT_EQ(estimate.periodic, period > 0.0);
    if (!estimate.periodic)
    {
        EXPECT_NEAR(found, delay, kTolerance);
        EXPECT_EQ(estimate.inverted, inverts(device));
        return;
    }
    // These signals also repeat inverted after half a period: a half-period shift flips the inversion.
    EXPECT_NEAR(estimate.periodSamples, period, kTolerance);
    const double halves = std::round((found - delay) / (0.5 * period));
    EXPECT_NEAR(found - delay, halves * 0.5 * period, kTolerance);
    EXPECT_EQ(estimate.inverted, inverts(device) != (std::fmod(std::abs(halves), 2.0) == 1.0));
    EXPECT_LE(std::abs(found), 0.5 * period + kTolerance) << "the shortest lag";
}

std::string sourceName(Source s)
{
    const char* names[] = { "Sine997", "Sine1k", "Sine100", "Sine5k", "SlowTriangle", "WhiteNoise" };
    return names[static_cast<int>(s)];
}

std::string deviceName(Device d)
{
    const char* names[] = { "Tanh", "HardClip", "Diode", "InvertingClip" };
    return names[static_cast<int>(d)];
}

std::string delayName(double delay)
{
    std::string text = std::to_string(std::abs(delay));
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.')
        text.pop_back();
    std::replace(text.begin(), text.end(), '.', 'p');
    return (delay < 0.0 ? "XLate" : "YLate") + text;
}

std::string caseName(const ::testing::TestParamInfo<Case>& testCase)
{
    const auto& [source, device, delay, noisy] = testCase.param;
    return sourceName(source) + "_" + deviceName(device) + "_" + delayName(delay) + (noisy ? "_Noisy" : "_Clean");
}

std::string reportedName(const ::testing::TestParamInfo<double>& testCase) { return delayName(testCase.param); }

INSTANTIATE_TEST_SUITE_P(
    Delays, LatencyTable,
    ::testing::Combine(::testing::Values(Source::Sine997, Source::Sine1k, Source::Sine100, Source::Sine5k,
                                         Source::SlowTriangle, Source::WhiteNoise),
                       ::testing::Values(Device::Tanh, Device::HardClip, Device::Diode, Device::InvertingClip),
                       ::testing::Values(0.0, 0.5, 2.3, 2.5, 7.5, 12.25, 37.0, 200.75, 511.5, -0.5, -2.3, -2.5, -7.5,
                                         -12.25, -37.0, -200.75, -511.5),
                       ::testing::Bool()),
    caseName);

// As reported: a 997 Hz tone at 48 kHz through tanh(3x), recorded to float files, the output late by a fraction.
// The old search took a lag several periods on, anti-phase (171 for 2.5).
class ToneThroughTanh : public ::testing::TestWithParam<double>
{
};

TEST_P(ToneThroughTanh, GivesTheDelayNotALaterPeriod)
{
    const double delay = GetParam();
    std::vector<double> x(131072), y(x.size());
    for (std::size_t n = 0; n < x.size(); ++n)
    {
        const double t = static_cast<double>(n);
        x[n] = static_cast<float>(std::sin(2.0 * kPi * 997.0 * t / kSampleRate));
        y[n] = static_cast<float>(std::tanh(3.0 * std::sin(2.0 * kPi * 997.0 * (t - delay) / kSampleRate)));
    }
    const auto estimate = LatencyEstimation::estimate(x, y);
    ASSERT_TRUE(estimate.found);
    EXPECT_EQ(std::round(estimate.latencyX * 100.0) / 100.0, delay);
    EXPECT_EQ(estimate.latencyY, 0.0);
    EXPECT_FALSE(estimate.inverted);
    EXPECT_TRUE(estimate.periodic);
    EXPECT_NEAR(estimate.periodSamples, kSampleRate / 997.0, kTolerance);
}

INSTANTIATE_TEST_SUITE_P(Reported, ToneThroughTanh, ::testing::Values(2.5, 0.5, 7.5, 2.3, 12.25),
                         reportedName);

// Captures that hold no usable correlation give no estimate rather than a guess.
TEST(LatencyEstimation, FindsNothingInUnusableCaptures)
{
    const auto tone = sampled(Source::Sine997, 0.0);
    const std::vector<double> silence(kLength, 0.0);
    auto withNaN = tone;
    withNaN[1000] = std::numeric_limits<double>::quiet_NaN();
    auto withInfinity = tone;
    withInfinity[20] = std::numeric_limits<double>::infinity();
    const std::vector<double> shortTone(tone.begin(), tone.begin() + 3000);
    const std::vector<double> shorter(tone.begin(), tone.end() - 1);

    struct Unusable
    {
        const char* name;
        const std::vector<double>& x;
        const std::vector<double>& y;
    };
    for (const auto& c : { Unusable { "silent Y", tone, silence }, Unusable { "silent X", silence, tone },
                           Unusable { "NaN", withNaN, tone }, Unusable { "infinity", tone, withInfinity },
                           Unusable { "too short", shortTone, shortTone }, Unusable { "unequal", tone, shorter } })
    {
        SCOPED_TRACE(c.name);
        const auto estimate = LatencyEstimation::estimate(c.x, c.y);
        EXPECT_FALSE(estimate.found);
        EXPECT_EQ(estimate.latencyX, 0.0);
        EXPECT_EQ(estimate.latencyY, 0.0);
    }
}

// A narrower search keeps its results within it: a delay beyond it is not reported as one inside.
TEST(LatencyEstimation, StaysWithinTheSearchedLags)
{
    const auto r = record(Source::WhiteNoise, Device::Tanh, 37.0, false);
    const auto wide = LatencyEstimation::estimate(r.x, r.y, 64);
    ASSERT_TRUE(wide.found);
    EXPECT_NEAR(wide.latencyX, 37.0, kTolerance);
    const auto narrow = LatencyEstimation::estimate(r.x, r.y, 16);
    ASSERT_TRUE(narrow.found);
    EXPECT_LE(narrow.latencyX, 16.0);
    EXPECT_LT(narrow.score, 0.5 * wide.score);
}

// The vectorised correlation sums what the plain loop sums, and its two widths agree bit for bit.
TEST(CrossCorrelation, MatchesThePlainLoop)
{
    const auto& x = sampled(Source::WhiteNoise, 0.0);
    const std::vector<double> y(sampled(Source::Sine997, 0.3).begin() + 40, sampled(Source::Sine997, 0.3).begin() + 40 + 1031);
    const int maxLag = 21; // an odd lag count, not a whole number of lag blocks
    const std::size_t start = 30;
    std::vector<double> chosen(2 * maxLag + 1), baseline(chosen.size());
    Service::estimation::correlateAllLags(x.data(), x.size(), y.data(), start, y.size(), maxLag, chosen.data());
    Service::estimation::correlateAllLagsBaseline(x.data(), x.size(), y.data(), start, y.size(), maxLag, baseline.data());
    for (int lag = -maxLag; lag <= maxLag; ++lag)
    {
        double plain = 0.0;
        for (std::size_t j = 0; j < y.size(); ++j)
            plain += y[j] * x[start + j - static_cast<std::size_t>(lag)];
        const auto i = static_cast<std::size_t>(lag + maxLag);
        EXPECT_NEAR(chosen[i], plain, 1e-12 * y.size()) << "lag " << lag;
        EXPECT_EQ(chosen[i], baseline[i]) << "lag " << lag;
    }
}
} // namespace
