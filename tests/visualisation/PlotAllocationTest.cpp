// Once its caches exist, the plot's frame (rasterising, blurring and composing the traces) allocates nothing, for
// new data in every mode at display scales 1 and 2, composed in paint or handed to the render thread.
#include "VisTestSupport.h"

#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

namespace
{
struct AllocationCase
{
    const char* name;
    bool time, scatter, glow;
    float scale;
    bool thread = false;
};

class PlotFrameAllocation : public ::testing::TestWithParam<AllocationCase>
{
};

TEST_P(PlotFrameAllocation, NewDataAllocatesNothingOnceTheCachesExist)
{
    const auto& c = GetParam();
    ui_core::WaveformVisualizer plot;
    plot.setBounds(0, 0, 400, 300);
    plot.setStyle(ui_core::WaveformVisualizerRoles::Editor(c.glow, 0.716f));
    plot.setDisplayMode(c.scatter ? ui_core::DisplayMode::Scatter : ui_core::DisplayMode::Segments);
    plot.setComposeOnThread(c.thread);
    juce::Image target(juce::Image::ARGB, juce::roundToInt(400 * c.scale), juce::roundToInt(300 * c.scale), true);
    // One frame: composed in paint, or handed over, composed on the thread and waited for.
    auto frame = [&]
    {
        if (! c.thread)
            return plot.prepareFrame(c.scale);
        return plot.waitForFrame(20000);
    };
    if (c.thread)
    {
        juce::Graphics g(target);
        g.addTransform(juce::AffineTransform::scale(c.scale));
        plot.paint(g); // the display scale
    }

    // Two data sets of the same size that draw different traces, as consecutive ticks of the editor do.
    std::vector<juce::Point<double>> points[2] = { vis_test::tanhCurve(2048, 2.0), vis_test::tanhCurve(2048, 4.0) };
    std::vector<float> x[2], y[2];
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 8192; ++i)
        {
            x[k].push_back((float) std::sin(0.01 * (k + 1) * i));
            y[k].push_back(std::tanh(2.0f * x[k].back()));
        }
    auto feed = [&](int k)
    {
        if (c.time)
            plot.setTimeSeries(x[k], y[k]);
        else
            plot.setPoints(points[k]);
    };

    for (int k = 0; k < 3; ++k) // the first frames build the caches and grow the scratch buffers
    {
        feed(k % 2);
        ASSERT_TRUE(frame());
    }
    const int rendersBefore = plot.getTraceRenderCount();
    realtime::Counts counts;
    const long allBefore = realtime::processAllocations();
    {
        realtime::ScopedGuard guard;
        for (int k = 0; k < 4; ++k)
        {
            feed(k % 2);
            frame();
        }
        counts = guard.counts();
    }
    const long everywhere = realtime::processAllocations() - allBefore;
    EXPECT_EQ(plot.getTraceRenderCount(), rendersBefore + 4) << "every frame drew its new traces";
    EXPECT_EQ(counts.allocations, 0);
    EXPECT_EQ(everywhere, 0) << "on the render thread neither";
}

const AllocationCase kCases[] = {
    { "SegmentsGlow", false, false, true, 1.0f }, { "SegmentsGlowScale2", false, false, true, 2.0f },
    { "ScatterPlain", false, true, false, 1.0f }, { "TimeGlow", true, false, true, 1.0f },
    { "TimeGlowScale2", true, false, true, 2.0f },
    { "ThreadSegmentsGlowScale2", false, false, true, 2.0f, true }, { "ThreadScatterPlain", false, true, false, 1.0f, true },
    { "ThreadTimeGlow", true, false, true, 1.0f, true },
};

INSTANTIATE_TEST_SUITE_P(Modes, PlotFrameAllocation, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });
} // namespace
