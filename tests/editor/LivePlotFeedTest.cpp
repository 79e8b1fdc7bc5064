/*
 * Unit tests for LivePlotFeed's static helpers and for its two views of a StereoHistoryBuffer:
 * decibel-to-gain conversion, the settings read from a parameter state that lacks the plot's
 * parameters, the XY point list with a fractional Y latency, and the time-window trigger search.
 * Each test fills a fresh history through fill, runs a fresh feed and checks its output, so no
 * state passes from one test to the next.
 */
#include "editor/LivePlotFeed.h"

#include "support/StubProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Pushes count pairs, with sample i getting x(i) and y(i), so index 0 is the oldest and count - 1
// the newest.
void fill(StereoHistoryBuffer& history, int count, const std::function<double(int)>& x,
          const std::function<double(int)>& y)
{
    for (int i = 0; i < count; ++i)
        history.push(x(i), y(i));
}

TEST(LivePlotFeed, GainsFromDecibels)
{
    EXPECT_DOUBLE_EQ(LivePlotFeed::gainFromDecibels(0.0), 1.0);
    EXPECT_NEAR(LivePlotFeed::gainFromDecibels(-36.0), 0.0158, 1e-4);
    // At -100 dB and below the gain is exactly zero, not the tiny 1e-5 that 10^(-100/20) would
    // give.
    EXPECT_EQ(LivePlotFeed::gainFromDecibels(-100.0), 0.0);
    EXPECT_EQ(LivePlotFeed::gainFromDecibels(-120.0), 0.0);
}

TEST(LivePlotFeed, MissingParametersReadAsNeutral)
{
    test_support::StubProcessor stub;
    // An APVTS with an empty layout, so every setting falls back; the expectations record those
    // fallbacks: no latency, unit gains, XY mode and a 500 window.
    juce::AudioProcessorValueTreeState empty(stub, nullptr, "EMPTY", {});
    const auto settings = LivePlotFeed::readSettings(empty);
    EXPECT_EQ(settings.latencyX, 0.0);
    EXPECT_EQ(settings.latencyY, 0.0);
    EXPECT_EQ(settings.gainX, 1.0);
    EXPECT_EQ(settings.gainY, 1.0);
    EXPECT_FALSE(settings.timeMode);
    EXPECT_EQ(settings.timeWindow, 500);
}

TEST(LivePlotFeed, FractionalLatencyOnYInterpolatesItsOlderSamples)
{
    StereoHistoryBuffer history;
    const int count = 10000;
    // X rises by 1e-5 per sample and Y falls by the same step, so an interpolated Y maps linearly
    // to a fractional index: Y at index n - 1.25 is -(n - 1.25) * 1e-5.
    fill(history, count, [](int i) { return i * 1e-5; }, [](int i) { return -i * 1e-5; });
    LivePlotFeed feed;
    LivePlotFeed::Settings settings;
    settings.latencyY = 1.25;
    const auto& points = feed.pointsFrom(history, settings);
    ASSERT_EQ(points.size(), 2048u);
    // The newest pair: the newest X with the Y of 1.25 samples before it, between the samples 1 and 2 behind.
    const double newest = (double) (count - 1);
    EXPECT_NEAR(points.back().x, newest * 1e-5, 1e-12);
    // With count 10000 the newest index is 9999, so Y is read at index 9997.75, giving -0.0999775,
    // a value that only interpolation between indices 9997 and 9998 produces.
    EXPECT_NEAR(points.back().y, -(newest - 1.25) * 1e-5, 1e-12);
}

TEST(LivePlotFeed, TriggerFoundBeyondTheShortSearchComesFromTheWholeHistory)
{
    // One rising crossing, 30000 samples before the end: further back than the first, short look.
    StereoHistoryBuffer history;
    const int count = StereoHistoryBuffer::kCapacity;
    const int crossing = count - 30000;
    // X steps from -0.5 to 0.5 at crossing, and Y is the ramp i * 1e-6, so the Y at the window's
    // first sample tells exactly which index the window starts on.
    fill(history, count, [crossing](int i) { return i < crossing ? -0.5 : 0.5; }, [](int i) { return i * 1e-6; });
    LivePlotFeed feed;
    LivePlotFeed::Settings settings;
    settings.timeMode = true;
    settings.timeWindow = 1024;
    feed.timeWindowFrom(history, settings);
    ASSERT_EQ(feed.getTimeY().size(), 1024u);
    // The window starts at the crossing itself: its first Y is crossing * 1e-6, and its first and
    // last X are both 0.5, so the whole 1024-sample window lies after the step.
    EXPECT_FLOAT_EQ(feed.getTimeY().front(), (float) (crossing * 1e-6));
    EXPECT_FLOAT_EQ(feed.getTimeX().front(), 0.5f);
    EXPECT_FLOAT_EQ(feed.getTimeX()[1023], 0.5f);
}
} // namespace
