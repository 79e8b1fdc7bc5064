// Colour scales, contrast levels, semantic tables and the generation cache, checked against colours computed here
// from the published HSB step tables.
#include "design/DesignTokens.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Kind = DesignTokens::ContrastLevels::Kind;

// Independent HSB to RGB (hue 0..1 around the wheel), rounded to 8 bits.
juce::Colour hsbReference(double h, double s, double v)
{
    // Wraps the hue into 0..1 and scales it to six sectors: h 0.011 gives hh 0.066, sector 0 and f
    // 0.066.
    const double hh = (h - std::floor(h)) * 6.0;
    // The modulo keeps sector within 0..5.
    const int sector = (int) std::floor(hh) % 6;
    const double f = hh - std::floor(hh);
    // p, q and t are the lowest channel, the falling channel and the rising channel of the sector.
    const double p = v * (1.0 - s), q = v * (1.0 - s * f), t = v * (1.0 - s * (1.0 - f));
    double r = v, g = t, b = p;
    switch (sector)
    {
        case 0: r = v; g = t; b = p; break;
        case 1: r = q; g = v; b = p; break;
        case 2: r = p; g = v; b = t; break;
        case 3: r = p; g = q; b = v; break;
        case 4: r = t; g = p; b = v; break;
        default: r = v; g = p; b = q; break;
    }
    // Rounds to the nearest byte: v 0.5 gives 127.5, which rounds to 128.
    auto byte = [](double x) { return (juce::uint8) std::lround(x * 255.0); };
    return juce::Colour(byte(r), byte(g), byte(b));
}

::testing::AssertionResult sameColour(juce::Colour actual, juce::Colour expected)
{
    // Allows one step per channel for rounding differences between this conversion and the tokens'
    // own, and requires full opacity.
    const bool close = std::abs(actual.getRed() - expected.getRed()) <= 1
                       && std::abs(actual.getGreen() - expected.getGreen()) <= 1
                       && std::abs(actual.getBlue() - expected.getBlue()) <= 1 && actual.getAlpha() == 255;
    if (close)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual.toDisplayString(true) << ", expected "
                                         << expected.toDisplayString(true);
}

// Members are in brace-initialiser order, so { 0.5f } changes only the primary hue and members
// left out keep the values written here.
struct Settings
{
    float primaryHue = 0.011f, secondaryHue = 0.086f;
    float primarySaturation = 1.0f, secondarySaturation = 1.0f;
    std::uint8_t contrastMode = 0;
    bool systemHighContrast = false;
};

// Writes every field to the shared overrides and then bumps the generation; without the bump the
// cached token records keep their old colours.
void apply(const Settings& s)
{
    auto& o = ThemeOverrides::instance();
    o.primaryHue = s.primaryHue;
    o.secondaryHue = s.secondaryHue;
    o.primarySaturationScale = s.primarySaturation;
    o.secondarySaturationScale = s.secondarySaturation;
    o.contrastMode = s.contrastMode;
    o.systemHighContrast = s.systemHighContrast;
    o.bumpGeneration();
}

// Restores the shared overrides before and after each test, so state written by one test does not
// reach the next.
class DesignTokenTest : public ::testing::Test
{
protected:
    void SetUp() override { ThemeOverrides::instance().restoreDefaults(); }
    void TearDown() override { ThemeOverrides::instance().restoreDefaults(); }
};

struct ColourCase
{
    const char* what;
    Settings settings;
    // Index into the Semantic::color() table.
    int semanticIndex;
    double hue, saturation, brightness;
};

// Expected HSB triples worked out by hand from the step tables and the contrast factors.
const ColourCase kColourCases[] = {
    { "default p(6)", {}, 7, 0.011, 0.623, 0.90 },
    { "default p(10)", {}, 22, 0.011, 0.474, 0.99 },
    { "default s(6)", {}, 25, 0.086, 0.822, 0.90 },
    { "default s(5)", {}, 51, 0.086, 0.857, 0.88 },
    { "default n(8,F)", {}, 8, 0.011, 0.027, 0.83 },
    { "default n(0,Su)", {}, 5, 0.011, 0.027, 0.07 },
    { "default n(3,St)", {}, 16, 0.011, 0.041, 0.18 },
    { "default n(4,M) keeps the muted base lift", {}, 12, 0.011, 0.054, 0.27 + 0.73 * 0.27 },
    { "default n(7,P)", {}, 39, 0.011, 0.041, 0.75 },
    { "other primary hue", { 0.5f }, 7, 0.5, 0.623, 0.90 },
    { "other secondary hue", { 0.011f, 0.6f }, 26, 0.6, 0.839, 0.99 },
    { "primary saturation 2 clamps p(6)", { 0.011f, 0.086f, 2.0f }, 7, 0.011, 1.0, 0.90 },
    { "primary saturation 2 doubles p(10)", { 0.011f, 0.086f, 2.0f }, 22, 0.011, 0.948, 0.99 },
    { "primary saturation 2 doubles neutrals", { 0.011f, 0.086f, 2.0f }, 0, 0.011, 0.082, 0.14 },
    { "primary saturation 2 leaves secondary", { 0.011f, 0.086f, 2.0f }, 25, 0.086, 0.822, 0.90 },
    { "primary saturation 0 greys p(6)", { 0.011f, 0.086f, 0.0f }, 7, 0.011, 0.0, 0.90 },
    { "primary saturation 0 greys neutrals", { 0.011f, 0.086f, 0.0f }, 8, 0.011, 0.0, 0.83 },
    { "secondary saturation 0 greys s(7)", { 0.011f, 0.086f, 1.0f, 0.0f }, 26, 0.086, 0.0, 0.99 },
    { "secondary saturation 2 clamps s(7)", { 0.011f, 0.086f, 1.0f, 2.0f }, 26, 0.086, 1.0, 0.99 },
    { "standard n(8,F)", { 0.011f, 0.086f, 1.0f, 1.0f, 1 }, 8, 0.011, 0.027, 0.83 },
    { "medium n(8,F)", { 0.011f, 0.086f, 1.0f, 1.0f, 2 }, 8, 0.011, 0.027, 0.83 + 0.17 * 0.35 },
    { "medium n(3,St)", { 0.011f, 0.086f, 1.0f, 1.0f, 2 }, 16, 0.011, 0.041, 0.18 + 0.82 * 0.25 },
    { "medium n(0,Su)", { 0.011f, 0.086f, 1.0f, 1.0f, 2 }, 5, 0.011, 0.027, 0.07 * 0.65 },
    { "medium n(4,M)", { 0.011f, 0.086f, 1.0f, 1.0f, 2 }, 12, 0.011, 0.054, 0.27 + 0.73 * (0.27 + 0.73 * 0.24) },
    { "medium leaves n(1,P)", { 0.011f, 0.086f, 1.0f, 1.0f, 2 }, 10, 0.011, 0.027, 0.10 },
    { "high n(8,F)", { 0.011f, 0.086f, 1.0f, 1.0f, 3 }, 8, 0.011, 0.027, 0.932 },
    { "high n(0,Su)", { 0.011f, 0.086f, 1.0f, 1.0f, 3 }, 5, 0.011, 0.027, 0.028 },
    { "high n(4,M)", { 0.011f, 0.086f, 1.0f, 1.0f, 3 }, 12, 0.011, 0.054, 0.627 },
    { "high n(3,St)", { 0.011f, 0.086f, 1.0f, 1.0f, 3 }, 16, 0.011, 0.041, 0.18 + 0.82 * 0.45 },
    { "high leaves p(6)", { 0.011f, 0.086f, 1.0f, 1.0f, 3 }, 7, 0.011, 0.623, 0.90 },
    { "follow system with high contrast", { 0.011f, 0.086f, 1.0f, 1.0f, 0, true }, 8, 0.011, 0.027, 0.932 },
    { "standard ignores system contrast", { 0.011f, 0.086f, 1.0f, 1.0f, 1, true }, 8, 0.011, 0.027, 0.83 },
};

// The cases run one after another on the shared overrides, and each apply() bumps the generation,
// so each lookup sees that case's settings.
TEST_F(DesignTokenTest, SemanticColoursMatchTheStepTables)
{
    for (const auto& c : kColourCases)
    {
        SCOPED_TRACE(c.what);
        apply(c.settings);
        EXPECT_TRUE(sameColour(DesignTokens::Semantic::color()[(size_t) c.semanticIndex],
                               hsbReference(c.hue, c.saturation, c.brightness)));
    }
}

// Steps past the top read as the top step: primary(42) matches p(10) with saturation doubled to
// 0.948, and neutral 12 equals neutral 9. At step 0 the doubled saturation clamps to 1.
TEST_F(DesignTokenTest, ScalesClampStepsAndSaturation)
{
    apply({ 0.011f, 0.086f, 2.0f });
    EXPECT_TRUE(sameColour(DesignTokens::Scale::primary(0), hsbReference(0.011, 1.0, 0.30)));
    EXPECT_TRUE(sameColour(DesignTokens::Scale::primary(42), hsbReference(0.011, 0.948, 0.99)));
    EXPECT_EQ(DesignTokens::Scale::neutral(12, Kind::Plain), DesignTokens::Scale::neutral(9, Kind::Plain));
    EXPECT_TRUE(sameColour(DesignTokens::Scale::neutral(12, Kind::Plain), hsbReference(0.011, 0.054, 0.94)));
}

TEST_F(DesignTokenTest, ContrastLevelsFollowTheMode)
{
    struct Case
    {
        std::uint8_t mode;
        bool system;
        int level;
        float dimmedAlpha;
    };
    // Mode 0 follows the system, giving level 2 when the system asks for high contrast and 0
    // otherwise; mode 1 ignores the system; modes 2 and 3 give levels 1 and 2. The dimmed text
    // alpha rises with the level.
    for (const auto& c : { Case { 0, false, 0, 0.3f }, Case { 0, true, 2, 0.6f }, Case { 1, true, 0, 0.3f },
                           Case { 2, false, 1, 0.45f }, Case { 3, false, 2, 0.6f } })
    {
        SCOPED_TRACE(testing::Message() << "mode " << (int) c.mode << " system " << c.system);
        apply({ 0.011f, 0.086f, 1.0f, 1.0f, c.mode, c.system });
        EXPECT_EQ(DesignTokens::ContrastLevels::level(), c.level);
        EXPECT_FLOAT_EQ(DesignTokens::ContrastLevels::dimmedTextAlpha(), c.dimmedAlpha);
    }
}

TEST_F(DesignTokenTest, FollowSystemWithoutHighContrastIsStandard)
{
    // With the system flag off, follow-system (mode 0) must give exactly the standard colours
    // (mode 1), while high contrast (mode 3) must differ.
    apply({ 0.3f, 0.7f, 1.3f, 0.6f, 0 });
    const auto followSystem = DesignTokens::Semantic::color();
    apply({ 0.3f, 0.7f, 1.3f, 0.6f, 1 });
    EXPECT_EQ(DesignTokens::Semantic::color(), followSystem);
    apply({ 0.3f, 0.7f, 1.3f, 0.6f, 3 });
    EXPECT_NE(DesignTokens::Semantic::color(), followSystem);
}

// Each theme record field must equal the colour at its semantic index exactly, with no tolerance.
TEST_F(DesignTokenTest, ThemeRecordsPickTheirSteps)
{
    apply({ 0.2f, 0.4f, 1.0f, 1.0f, 3 });
    const auto& c = DesignTokens::Semantic::color();
    const auto& field = DesignTokens::Theme::field();
    EXPECT_EQ(field.background, c[5]);
    EXPECT_EQ(field.text, c[30]);
    EXPECT_EQ(field.secondaryText, c[31]);
    EXPECT_EQ(field.border, c[16]);
    EXPECT_EQ(field.focus, c[19]);
    EXPECT_EQ(field.accent, c[34]);
    EXPECT_EQ(field.innerBackground, c[13]);

    const auto& neutralDark = DesignTokens::Theme::button().variants[DesignTokens::Theme::ButtonTheme::kNeutralDark];
    EXPECT_EQ(neutralDark.background, c[3]);
    EXPECT_EQ(neutralDark.text, c[8]);
    const auto& accent = DesignTokens::Theme::button().variants[DesignTokens::Theme::ButtonTheme::kAccent];
    EXPECT_EQ(accent.hover, c[21]);
    EXPECT_EQ(accent.pressed, c[19]);
    EXPECT_EQ(DesignTokens::Theme::combo().text, c[8]);
    EXPECT_EQ(DesignTokens::Theme::combo().hoverFill, c[2]);
    EXPECT_EQ(DesignTokens::Theme::icon().accent, c[21]);
    EXPECT_EQ(DesignTokens::Theme::visualization().trace, c[7]);
    EXPECT_EQ(DesignTokens::Theme::visualization().grid, c[18]);
}

TEST_F(DesignTokenTest, FixedTablesHoldTheirEntries)
{
    const auto& opacity = DesignTokens::Semantic::opacity();
    EXPECT_FLOAT_EQ(opacity[6], 0.4f);
    EXPECT_FLOAT_EQ(opacity[13], 0.2f);
    EXPECT_FLOAT_EQ(opacity[17], 0.25f);
    EXPECT_FLOAT_EQ(opacity[24], 1.0f);
    EXPECT_FLOAT_EQ(opacity[30], 0.05f);
    EXPECT_FLOAT_EQ(DesignTokens::Semantic::shape()[3], 6.0f);
    EXPECT_FLOAT_EQ(DesignTokens::Semantic::shape()[7], 12.0f);
    EXPECT_EQ(DesignTokens::Semantic::space()[1], 16);
    EXPECT_EQ(DesignTokens::Semantic::space()[4], 2);
    EXPECT_FLOAT_EQ(DesignTokens::Semantic::thickness()[1], 1.0f);
    EXPECT_FLOAT_EQ(DesignTokens::Semantic::dimension().entry(3), 32.0f);
    EXPECT_FLOAT_EQ(DesignTokens::Semantic::dimension().entry(7), 3.75f);
}

TEST_F(DesignTokenTest, RecordsRebuildOnlyAfterAGenerationChange)
{
    // References to the cached records are taken before the hue changes, to see when and where the
    // change shows up.
    const auto& colours = DesignTokens::Semantic::color();
    const auto& field = DesignTokens::Theme::field();
    const auto oldAccent = colours[7];
    const auto oldFieldFocus = field.focus;

    auto& o = ThemeOverrides::instance();
    // Writing the field directly, without apply(), leaves the generation unchanged.
    o.primaryHue = 0.6f;
    // Without a bump the cached records stay as they were.
    EXPECT_EQ(DesignTokens::Semantic::color()[7], oldAccent);

    o.bumpGeneration();
    // A record fetched before the change still shows the old values until it is fetched again.
    EXPECT_EQ(colours[7], oldAccent);
    EXPECT_EQ(field.focus, oldFieldFocus);

    // Fetching again after the bump rebuilds: p(6) is now at hue 0.6 with its old saturation and
    // brightness.
    EXPECT_TRUE(sameColour(DesignTokens::Semantic::color()[7], hsbReference(0.6, 0.623, 0.90)));
    EXPECT_TRUE(sameColour(DesignTokens::Theme::field().focus, hsbReference(0.6, 0.650, 0.88)));
}

// clearSystemHighContrast bumps only when the flag was set: with the flag false the generation
// stays the same, and with it true the flag is cleared and the generation rises by exactly one.
TEST_F(DesignTokenTest, ClearingSystemContrastBumpsOnlyWhenSet)
{
    auto& o = ThemeOverrides::instance();
    const int before = o.currentGeneration();
    o.clearSystemHighContrast();
    EXPECT_EQ(o.currentGeneration(), before);
    o.systemHighContrast = true;
    o.clearSystemHighContrast();
    EXPECT_FALSE(o.systemHighContrast);
    EXPECT_EQ(o.currentGeneration(), before + 1);
}
} // namespace
