// The confidence band around a frozen curve: shaded faintly where its half-width is known, gone with the next point
// set.
#include "VisTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using vis_test::paint;
using vis_test::plainStyle;

TEST(ConfidenceBand, ShadesFaintlyWhereKnownAndLeavesWithTheNextPointSet)
{
    ui_core::WaveformVisualizer plot;
    plot.setBounds(0, 0, 220, 120);
    plot.setStyle(plainStyle(10.0f)); // inner (10, 10, 200, 100): output 0 at row 60, 0.2 at row 50

    // A flat curve at 0; half-width 0.3 over the left half, unknown (NaN) over the right half.
    const auto curve = vis_test::line({ -1, 0 }, { 1, 0 }, 201);
    std::vector<double> band(curve.size(), 0.3);
    for (size_t i = 101; i < band.size(); ++i)
        band[i] = std::numeric_limits<double>::quiet_NaN();
    plot.setPoints(curve);
    plot.setConfidenceBand(band);
    ASSERT_TRUE(plot.hasConfidenceBand());
    auto image = paint(plot);

    for (int x : { 20, 60, 100 })
    {
        const float inside = image.getPixelAt(x, 50).getBrightness();
        EXPECT_GT(inside, 0.1f) << x;
        EXPECT_LT(inside, 0.5f) << x << ": faint, the curve stays brighter";
        EXPECT_GT(image.getPixelAt(x, 60).getBrightness(), 0.9f) << x;
        EXPECT_EQ(image.getPixelAt(x, 30), juce::Colours::black) << x << ": beyond the half-width";
    }
    for (int x : { 140, 200 })
        EXPECT_EQ(image.getPixelAt(x, 50), juce::Colours::black) << x << ": no band where it is unknown";

    // A band of another length than the curve shows nothing; so does the band after a new (live) point set.
    plot.setConfidenceBand(std::vector<double>(10, 0.3));
    EXPECT_FALSE(plot.hasConfidenceBand());
    EXPECT_EQ(paint(plot).getPixelAt(60, 50), juce::Colours::black);
    plot.setConfidenceBand(band);
    plot.setPoints(curve);
    EXPECT_FALSE(plot.hasConfidenceBand());
    EXPECT_EQ(paint(plot).getPixelAt(60, 50), juce::Colours::black);
}
} // namespace
