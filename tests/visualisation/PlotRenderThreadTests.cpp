// The plot's render thread: its frames equal the ones composed in paint, the newest data wins, an unchanged plot
// composes nothing, and a plot or an editor destroyed while a frame is being composed waits for it and leaves
// nothing behind. The ThreadSanitizer stage runs these too.
#include "VisTestSupport.h"

#include "editor/EditorFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace
{
std::vector<float> wave(int n, double period, double phase)
{
    std::vector<float> v((size_t) n);
    for (int i = 0; i < n; ++i)
        v[(size_t) i] = (float) (0.9 * std::sin(2.0 * juce::MathConstants<double>::pi * ((double) i / period + phase)));
    return v;
}

// Feeds data set k of a mode; consecutive k draw different traces.
void feed(ui_core::WaveformVisualizer& plot, bool time, int k)
{
    if (time)
    {
        const auto x = wave(4096, 300.0 + 40.0 * k, 0.0);
        auto y = x;
        for (auto& v : y)
            v = std::tanh((2.0f + (float) k) * v);
        plot.setTimeSeries(x, y);
    }
    else
    {
        plot.setPoints(vis_test::tanhCurve(2048, 1.5 + k));
    }
}

// Spins until the thread is inside a composition; false if it finished before that was seen.
bool waitUntilComposing(const ui_core::WaveformVisualizer& plot, std::uint64_t finishedBefore)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (! plot.getRenderThread().isComposing())
    {
        if (plot.getRenderThread().finishedFrames() > finishedBefore || std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

struct ThreadCase
{
    const char* name;
    bool time, scatter, glow;
    float scale;
};

class PlotRenderThreadFrames : public ::testing::TestWithParam<ThreadCase>
{
};

// Each frame from the thread (drawn by paint as the one opaque copy) has exactly the pixels of the frame composed
// in paint from the same data, over a series of data sets: the two frames it alternates between each restore what
// they showed two frames before.
TEST_P(PlotRenderThreadFrames, EqualTheFramesComposedInPaint)
{
    const auto& c = GetParam();
    ui_core::WaveformVisualizer threaded, inlined;
    for (auto* plot : { &threaded, &inlined })
    {
        plot->setBounds(0, 0, 320, 220);
        plot->setStyle(ui_core::WaveformVisualizerRoles::Editor(c.glow, 0.716f));
        plot->setDisplayMode(c.scatter ? ui_core::DisplayMode::Scatter : ui_core::DisplayMode::Segments);
    }
    threaded.setComposeOnThread(true);
    ASSERT_TRUE(threaded.composesOnThread());
    ASSERT_FALSE(inlined.composesOnThread());
    vis_test::paint(threaded, c.scale); // tells the thread the display scale
    for (int k = 0; k < 4; ++k)
    {
        feed(threaded, c.time, k);
        feed(inlined, c.time, k);
        ASSERT_TRUE(threaded.waitForFrame(20000));
        const auto fromThread = vis_test::paint(threaded, c.scale);
        const auto fromPaint = vis_test::paint(inlined, c.scale);
        ASSERT_TRUE(vis_test::samePixels(fromThread, fromPaint, fromPaint.getBounds())) << "data set " << k;
        EXPECT_EQ(threaded.getShownTrace(), inlined.getShownTrace()) << "the spill draws the shown frame's trace";
    }
}

const ThreadCase kThreadCases[] = {
    { "SegmentsGlow", false, false, true, 1.0f },  { "SegmentsGlowScale2", false, false, true, 2.0f },
    { "ScatterPlain", false, true, false, 1.0f },  { "ScatterGlowScale2", false, true, true, 2.0f },
    { "TimeGlow", true, false, true, 1.0f },       { "TimePlainScale2", true, false, false, 2.0f },
};

INSTANTIATE_TEST_SUITE_P(Modes, PlotRenderThreadFrames, ::testing::ValuesIn(kThreadCases),
                         [](const auto& test) { return std::string(test.param.name); });

// A plot large enough that a frame takes a while: time mode with glow at display scale 2.
void makeSlowPlot(ui_core::WaveformVisualizer& plot)
{
    plot.setBounds(0, 0, 1000, 640);
    plot.setStyle(ui_core::WaveformVisualizerRoles::Editor(true, 0.716f));
    plot.setComposeOnThread(true);
    vis_test::paint(plot, 2.0f);
    ASSERT_TRUE(plot.waitForFrame(20000));
}

TEST(PlotRenderThread, NewestDataWinsWhileAFrameIsComposed)
{
    ui_core::WaveformVisualizer plot, expected;
    makeSlowPlot(plot);
    expected.setBounds(plot.getBounds());
    expected.setStyle(plot.getStyle());

    // The data sets made beforehand, so that handing them over takes microseconds against the frame's milliseconds.
    std::vector<float> xs[9], ys[9];
    for (int k = 0; k <= 8; ++k)
    {
        xs[k] = wave(4096, 300.0 + 40.0 * k, 0.0);
        ys[k] = xs[k];
        for (auto& v : ys[k])
            v = std::tanh((2.0f + (float) k) * v);
    }
    const auto before = plot.getRenderThread().finishedFrames();
    const int rendersBefore = plot.getTraceRenderCount();
    plot.setTimeSeries(xs[0], ys[0]);
    ASSERT_TRUE(waitUntilComposing(plot, before)) << "the first frame finished before it was seen composing";
    // Data sets 1..8 arrive while frame 0 is composed: after it, the newest is composed and the rest never are (one
    // more may slip in if this thread is descheduled between two hand-overs).
    for (int k = 1; k <= 8; ++k)
        plot.setTimeSeries(xs[k], ys[k]);
    ASSERT_TRUE(plot.waitForFrame(20000));
    EXPECT_GE(plot.getTraceRenderCount(), rendersBefore + 2);
    EXPECT_LE(plot.getTraceRenderCount(), rendersBefore + 3) << "data set 0, then (nearly) only data set 8";
    EXPECT_EQ(plot.getRenderThread().finishedFrames() - before, (std::uint64_t) (plot.getTraceRenderCount() - rendersBefore));

    feed(expected, true, 8);
    const auto shown = vis_test::paint(plot, 2.0f);
    EXPECT_TRUE(vis_test::samePixels(shown, vis_test::paint(expected, 2.0f), shown.getBounds()));
}

TEST(PlotRenderThread, AnUnchangedPlotComposesNothing)
{
    ui_core::WaveformVisualizer plot;
    plot.setBounds(0, 0, 300, 200);
    plot.setStyle(ui_core::WaveformVisualizerRoles::Editor(true, 0.716f));
    plot.setComposeOnThread(true);
    plot.setPoints(vis_test::tanhCurve(16384));
    vis_test::paint(plot);
    ASSERT_TRUE(plot.waitForFrame(20000));
    const auto first = vis_test::paint(plot);
    const int renders = plot.getTraceRenderCount();
    const auto frames = plot.getRenderThread().finishedFrames();

    // Repaints, the same grid strength and display mode, and the vertical blanks that would show a new frame.
    for (int i = 0; i < 5; ++i)
    {
        const auto again = vis_test::paint(plot);
        EXPECT_TRUE(vis_test::samePixels(first, again, first.getBounds()));
        plot.setGridStrength(plot.getGridStrength());
        plot.setDisplayMode(plot.getDisplayMode());
        plot.getFramePacer().verticalBlank();
    }
    ASSERT_TRUE(plot.waitForFrame(20000));
    EXPECT_EQ(plot.getTraceRenderCount(), renders);
    EXPECT_EQ(plot.getRenderThread().finishedFrames(), frames);
    EXPECT_FALSE(plot.getFramePacer().isPending()) << "no repaint asked for while no new frame is finished";

    plot.setPoints(vis_test::line({ -0.5, 0.0 }, { 0.5, 0.0 }));
    ASSERT_TRUE(plot.waitForFrame(20000));
    EXPECT_EQ(plot.getTraceRenderCount(), renders + 1);
    EXPECT_EQ(plot.getRenderThread().finishedFrames(), frames + 1);
}

TEST(PlotRenderThread, APlotDestroyedDuringAFrameWaitsForIt)
{
    auto plot = std::make_unique<ui_core::WaveformVisualizer>();
    makeSlowPlot(*plot);
    const auto before = plot->getRenderThread().finishedFrames();
    feed(*plot, true, 1);
    ASSERT_TRUE(waitUntilComposing(*plot, before));
    const auto start = std::chrono::steady_clock::now();
    plot.reset();
    // Joined, not detached: the sanitizer stages would see a thread left writing into the freed plot.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

using EditorRenderThreadTest = EditorFixture;

TEST_F(EditorRenderThreadTest, EditorClosedAndReopenedFiftyTimesWhileFramesAreComposed)
{
    feed(16384);
    int seenComposing = 0;
    for (int i = 0; i < 50; ++i)
    {
        auto& ed = openEditor();
        auto& plot = ed.getVisualizer();
        plot.setComposeOnThread(true);
        setPlain(ParameterIds::visualizationMode, (float) (i % 2));
        const auto before = plot.getRenderThread().finishedFrames();
        ed.timerCallback(); // hands the newest history to the plot
        // Every third editor is closed once its frame is seen composing, the others at once.
        if (i % 3 == 0)
            seenComposing += waitUntilComposing(plot, before) ? 1 : 0;
        closeEditor();
        runPendingMessages();
    }
    EXPECT_GT(seenComposing, 0) << "some editors were closed in the middle of a frame";
}
} // namespace
