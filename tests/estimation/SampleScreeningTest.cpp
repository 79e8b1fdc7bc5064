/*
 * Tests SampleScreening::screen, which counts non-finite samples and glitches and records the
 * first index of each, and markBad, which flags samples around the bad ones. Each case damages one
 * sample of a sine with amplitude 0.9. It then compares the counts, the first positions and
 * sound(). A quiet sine checks that the glitch threshold follows the signal's level and that float
 * input gives the same result as double. markBad takes the screen's result and a reach of 3.
 */
#include "estimation/SampleScreening.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using Service::SampleScreen;
using Service::SampleScreening;

// Each step advances the phase by 0.13 rad, about 48 samples per cycle, so 20000 samples reach the
// full amplitude many times over.
std::vector<double> sine(std::size_t count, double amplitude)
{
    std::vector<double> samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = amplitude * std::sin(0.13 * static_cast<double>(i));
    return samples;
}

// One case: the sample at position is overwritten with value, and the two counts give the expected
// result.
struct Damage
{
    const char* name;
    std::size_t position;
    double value;
    std::size_t nonFinite;
    std::size_t glitches;
};

TEST(SampleScreening, FindsNonFiniteSamplesAndGlitchesButNotLoudMusic)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Damage cases[] = {
        { "clean", 0, 0.0, 0, 0 },               // value 0 at index 0 changes nothing
        { "infinite", 5000, inf, 1, 0 },
        { "negative infinite", 17, -inf, 1, 0 },
        { "NaN", 9000, nan, 1, 0 },
        { "click of 1e30", 12345, 1.0e30, 0, 1 },
        { "click of -500", 3, -500.0, 0, 1 },
        { "overshoot to 3 (a hot device, not a glitch)", 100, 3.0, 0, 0 },
    };
    for (const auto& damage : cases)
    {
        auto samples = sine(20000, 0.9);
        samples[damage.position] = damage.value;
        const auto screen = SampleScreening::screen(samples);
        SCOPED_TRACE(damage.name);
        EXPECT_EQ(screen.nonFinite, damage.nonFinite);
        EXPECT_EQ(screen.glitches, damage.glitches);
        // sound() must be true exactly when both counts are zero.
        EXPECT_EQ(screen.sound(), damage.nonFinite + damage.glitches == 0);
        if (damage.nonFinite > 0)
            EXPECT_EQ(screen.firstNonFinite, damage.position);
        if (damage.glitches > 0)
            EXPECT_EQ(screen.firstGlitch, damage.position);
    }
}

TEST(SampleScreening, ThresholdFollowsTheSignalsLevelAndFloatInputMatchesDouble)
{
    const auto quiet = sine(20000, 1.0e-3);
    const auto screen = SampleScreening::screen(quiet);
    // A peak of 1e-3 gives a threshold near 0.1, about a hundred times the level, so 0.5 at index
    // 777 counts as a glitch.
    EXPECT_NEAR(screen.glitchThreshold, 0.1, 0.001);

    std::vector<float> single(quiet.begin(), quiet.end());
    single[777] = 0.5f; // 500 times the quiet signal's peak
    const auto fromFloat = SampleScreening::screen(single);
    EXPECT_EQ(fromFloat.glitches, 1u);
    EXPECT_EQ(fromFloat.firstGlitch, 777u);

    const std::vector<double> silence(1000, 0.0);
    // A signal of all zeros has no level at all, and it must still screen as sound rather than
    // turn every sample into a glitch.
    EXPECT_TRUE(SampleScreening::screen(silence).sound());
    const std::vector<double> allNan(10, std::numeric_limits<double>::quiet_NaN());
    const auto broken = SampleScreening::screen(allNan);
    EXPECT_EQ(broken.nonFinite, 10u);
    // NaN samples count only as non-finite, never also as glitches.
    EXPECT_EQ(broken.glitches, 0u);
}

TEST(SampleScreening, MarksTheReachAroundEachBadSample)
{
    auto samples = sine(100, 0.5);
    samples[2] = std::numeric_limits<double>::infinity();
    samples[50] = 1.0e9;
    const auto screen = SampleScreening::screen(samples);
    std::vector<bool> bad(samples.size(), false);
    // With a reach of 3, the infinity at index 2 marks 0..5, clipped at the start, and the click
    // at 50 marks 47..53.
    SampleScreening::markBad(samples.data(), samples.size(), screen, 3, bad);
    for (std::size_t i = 0; i < bad.size(); ++i)
        EXPECT_EQ(bad[i], i <= 5 || (i >= 47 && i <= 53)) << "index " << i;
}
} // namespace
