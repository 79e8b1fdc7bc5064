// Recordings that cannot be a measurement: each gets its verdict first in the capture's diagnosis, and a sound pair
// of recordings of the same devices gets none of them.
#include "estimation/CaptureDiagnostics.h"
#include "estimation/RecordingChecks.h"
#include "estimation/TestSignal.h"
#include "estimation/TestSignalLocation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{
using Service::RecordingChecks;
// π as acos(-1); every tone below is built from it.
const double kPi = std::acos(-1.0);
// Every generated recording has this many samples: at 48 kHz that is about 1.37 s, so a 997 Hz
// tone spans about 1360 periods, the figure the clip-count check relies on.
constexpr std::size_t kLength = 65536;

struct Pair
{
    std::vector<double> x, y;
};

// A sine with the given peak amplitude, frequency in Hz and rate in samples per second; amplitudes
// above 1, as in the loud cases, exceed digital full scale until quantised.
std::vector<double> tone(double amplitude, double frequency = 997.0, double rate = 48000.0)
{
    std::vector<double> out(kLength);
    for (std::size_t n = 0; n < kLength; ++n)
        out[n] = amplitude * std::sin(2.0 * kPi * frequency * static_cast<double>(n) / rate);
    return out;
}

// Gaussian noise with the given standard deviation; the fixed seed makes every call with the same
// arguments return the same samples, so the cases built from it are repeatable.
std::vector<double> noise(double deviation, unsigned seed = 4)
{
    std::mt19937_64 random(seed);
    std::normal_distribution<double> gaussian(0.0, deviation);
    std::vector<double> out(kLength);
    for (auto& v : out)
        v = gaussian(random);
    return out;
}

// Passes each sample of x through shape, acting as a device whose output is y.
std::vector<double> through(const std::vector<double>& x, const std::function<double(double)>& shape)
{
    std::vector<double> y(x.size());
    std::transform(x.begin(), x.end(), y.begin(), shape);
    return y;
}

// A 16-bit file's sample.
double quantised(double v) { return std::round(std::clamp(v, -1.0, 32767.0 / 32768.0) * 32768.0) / 32768.0; }

// The soft saturator of the sound cases; used as the swapped X it leaves an X that is no longer a
// clean sinusoid.
double tanh3(double v) { return std::tanh(3.0 * v); }

// A linear fit is all the curve the checks need: they judge the recordings, not the fit.
std::vector<double> identityCurve()
{
    // 16384 points spread evenly from -1 at index 0 to +1 at index 16383, a straight line of slope
    // one.
    std::vector<double> curve(16384);
    for (std::size_t i = 0; i < curve.size(); ++i)
        curve[i] = 2.0 * static_cast<double>(i) / 16383.0 - 1.0;
    return curve;
}

struct Case
{
    const char* name;
    Pair pair;
    const char* firstVerdict; // the start of the first verdict; empty: none of the recording checks speaks
};

// The first five pairs are sound recordings of a device and expect no verdict. Each of the rest
// damages one recording in one way: Y or X pushed above full scale and quantised, both files
// identical, or the files swapped so that X holds the device output.
std::vector<Case> cases()
{
    const auto x = tone(0.9);
    const auto n = noise(0.3);
    const auto loud = tone(1.3);
    std::vector<Case> out;
    out.push_back({ "tanh(3x) on a tone", { x, through(x, tanh3) }, "" });
    out.push_back({ "tanh(3x) on noise", { n, through(n, tanh3) }, "" });
    out.push_back({ "a hard clipper at 0.5 on a tone", { x, through(x, [](double v) { return std::clamp(v, -0.5, 0.5); }) }, "" });
    // A full-scale tone quantised to 16 bits reaches the clamp bound of quantised at its positive
    // peaks, yet must not be taken for clipping.
    out.push_back({ "a 101 Hz tone at full scale in 16 bits",
                    { through(tone(1.0, 101.0), quantised), through(tone(1.0, 101.0), [](double v) { return quantised(0.5 * v); }) },
                    "" });
    // At 960 Hz and 48 kHz a period is exactly 50 samples, so each peak falls at sample 12.5,
    // between two samples of equal value; that two-sample plateau must not be read as clipping.
    out.push_back({ "a 960 Hz tone peaking between two samples",
                    { through(tone(1.0, 960.0), [](double v) { return v; }), through(tone(1.0, 960.0), tanh3) }, "" });
    // A gain of 1.4 lifts the 0.9 tone's peaks to 1.26, above full scale, and quantised holds them
    // at its clamp bounds.
    out.push_back({ "Y clipped by the recorder", { x, through(through(x, [](double v) { return 1.4 * v; }), quantised) },
                    "Y is held at digital full scale" });
    out.push_back({ "Y clipped, noise", { n, through(through(n, [](double v) { return 2.5 * v; }), quantised) },
                    "Y is held at digital full scale" });
    // Here only X exceeds full scale: the 1.3 tone is quantised for X, while Y is shaped from the
    // unquantised tone.
    out.push_back({ "X clipped by the recorder", { through(loud, quantised), through(loud, [](double v) { return 0.5 * std::tanh(v); }) },
                    "X is held at digital full scale" });
    out.push_back({ "X and Y the same file", { x, x }, "X and Y are the same signal" });
    out.push_back({ "X and Y the same 16-bit file", { through(n, quantised), through(n, quantised) },
                    "X and Y are the same signal" });
    // Swapped pairs: X holds the device output, so the checks must find X unlike a test signal,
    // straying from a sinusoid for the tone and flat at its peaks for the clipped noise.
    out.push_back({ "swapped: tanh(3x) on a tone", { through(x, tanh3), x }, "X strays from its best sinusoid" });
    out.push_back({ "swapped: a clipper on noise", { through(n, [](double v) { return std::clamp(v, -0.4, 0.4); }), n },
                    "X is held flat at its peak" });
    return out;
}

TEST(RecordingChecks, EachDamagedRecordingGetsItsVerdictFirstAndSoundOnesNone)
{
    for (const auto& c : cases())
    {
        SCOPED_TRACE(c.name);
        const auto d = Service::CaptureDiagnostics::analyse(c.pair.x, c.pair.y, identityCurve());
        ASSERT_TRUE(d.success);
        // An empty firstVerdict marks a sound pair.
        if (*c.firstVerdict == 0)
        {
            // The streamed message runs only when the expectation fails, that is when the list is
            // not empty, so front() is never called on an empty list.
            EXPECT_TRUE(d.recording.verdicts.empty()) << d.recording.verdicts.front();
            continue;
        }
        // Both the recording checks' list and the overall list must hold verdicts; rfind with
        // position 0 tests that the overall list's first verdict starts with the expected text.
        ASSERT_FALSE(d.recording.verdicts.empty());
        ASSERT_FALSE(d.verdicts.empty());
        EXPECT_EQ(d.verdicts.front().rfind(c.firstVerdict, 0), 0u) << d.verdicts.front();
    }
}

// 3 dB over full scale is a peak of about 1.41. The tone check reports frequency in cycles per
// sample, so 997 Hz at 48 kHz reads as 997/48000, about 0.0208.
TEST(RecordingChecks, FiguresOfTheClipAndTheTone)
{
    // Seven samples held per peak: a 997 Hz tone 3 dB over full scale, 16-bit.
    const auto clipped = RecordingChecks::clipping(
        [] {
            auto v = tone(std::pow(10.0, 3.0 / 20.0));
            for (auto& s : v)
                s = quantised(s);
            return v;
        }(),
        RecordingChecks::kFullScale);
    EXPECT_TRUE(clipped.clipped);
    EXPECT_GT(clipped.runs, 2000); // two per period, about 1360 periods
    EXPECT_GE(clipped.longest, 7);

    const auto pure = RecordingChecks::tone(tone(0.5));
    EXPECT_NEAR(pure.frequency, 997.0 / 48000.0, 1e-7);
    EXPECT_LT(pure.distortionDb, -100.0);
    const auto distorted = RecordingChecks::tone(through(tone(0.9), tanh3));
    EXPECT_NEAR(distorted.frequency, 997.0 / 48000.0, 1e-7);
    EXPECT_GT(distorted.distortionDb, -30.0);
    // Noise must give a distortion figure above -10 dB, far from the pure tone's figure below -100
    // dB.
    EXPECT_EQ(RecordingChecks::tone(noise(0.3)).distortionDb > -10.0, true) << "noise is no tone";
}
TEST(RecordingChecks, TestSignalFilesSwappedAreNamedSo)
{
    const auto signal = Service::TestSignal::generate(Service::TestSignal::layout(48000.0));
    // Shapes each float of the generated test signal, giving what a device would record from it.
    const auto through = [&](double (*shape)(double)) {
        std::vector<float> out;
        for (const float v : signal)
            out.push_back(static_cast<float>(shape(v)));
        return out;
    };
    struct Case
    {
        const char* name;
        std::vector<float> output;
        const char* error; // the start of the location's error
    };
    const Case cases[] = {
        // The staircase's levels squeezed: step 1 lies -14.5 dB from the 0 dBFS step.
        { "tanh(3x)", through(tanh3), "the dry recording's step 1 (997 Hz at -24 dBFS) lies -14.5 dB" },
        // No marker left in a rectified sweep.
        { "a full-wave rectifier", through([](double v) { return std::fabs(v); }), "no test-signal marker" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The right way round, the shaped signal must still be located; swapped, the location must
        // fail with the case's error and name the likely swap.
        const auto right = Service::TestSignalLocator::locate(signal, c.output, 48000.0);
        EXPECT_TRUE(right.complete) << right.error;
        const auto swapped = Service::TestSignalLocator::locate(c.output, signal, 48000.0);
        EXPECT_FALSE(swapped.complete);
        EXPECT_EQ(swapped.error.rfind(c.error, 0), 0u) << swapped.error;
        EXPECT_NE(swapped.error.find("the files are likely swapped"), std::string::npos) << swapped.error;
    }
    // The signal only in Y is a swap; only in X, with Y silent, is not.
    const auto silent = Service::TestSignalLocator::locate(std::vector<float>(signal.size(), 0.0f), signal, 48000.0);
    EXPECT_NE(silent.error.find("swapped"), std::string::npos) << "the marker is in Y";
    // With Y silent and the signal only in X, the error must not speak of a swap.
    const auto quiet = Service::TestSignalLocator::locate(signal, std::vector<float>(signal.size(), 0.0f), 48000.0);
    EXPECT_EQ(quiet.error.find("swapped"), std::string::npos) << quiet.error;
}
} // namespace
