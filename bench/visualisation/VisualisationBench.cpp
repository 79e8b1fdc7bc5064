// One full frame of the plot (static layer, glowing traces, bezel) plus the glow spill overlay, by the plot's own
// frame and by the JUCE reference renderer side by side, the time traces' core strokes by both rasterisers, and the
// stack blur.
#include "support/plot-reference/ReferencePlotRenderer.h"
#include "visualisation/ColumnRaster.h"
#include "visualisation/GlowSpillOverlay.h"
#include "visualisation/StackBlur.h"
#include "visualisation/WaveformVisualizer.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <ctime>
#include <cstdint>
#include <memory>
#include <random>

namespace
{
// The calling thread's own CPU time: the paint's cost to the message thread, whatever else shares the machine.
double threadCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

// A live X-Y frame: the newest 2048 pairs of a sine through a tanh stage, with a little noise.
std::vector<juce::Point<double>> liveTanhPoints(int n)
{
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0.0, 0.004);
    std::vector<juce::Point<double>> pts;
    for (int i = 0; i < n; ++i)
    {
        const double x = 0.95 * std::sin(2.0 * juce::MathConstants<double>::pi * i / 441.0);
        const double y = std::tanh(2.5 * x) / std::tanh(2.5) + noise(rng);
        pts.push_back({ juce::jlimit(-1.0, 1.0, x), juce::jlimit(-1.0, 1.0, y) });
    }
    return pts;
}

void timeTraces(int n, std::vector<float>& x, std::vector<float>& y)
{
    x.resize((size_t) n);
    y.resize((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        x[(size_t) i] = (float) (0.9 * std::sin(2.0 * juce::MathConstants<double>::pi * i / 400.0));
        y[(size_t) i] = (float) std::tanh(3.0 * x[(size_t) i]);
    }
}

// The benchmarked plot sizes: 0 the default editor's plot, 1 the tall editor at display scale 2, 2 the largest
// editor that fits a 3840 by 2160 display at 200 %.
struct PlotSize
{
    int width, height;
    float scale;
};

PlotSize plotSize(std::int64_t large)
{
    switch (large)
    {
        case 1: return { 1600, 1932, 2.0f };
        case 2: return { 1600, 1012, 2.0f };
        default: return { 700, 482, 1.0f };
    }
}

struct Scene
{
    juce::Component editor;
    ui_core::WaveformVisualizer plot;
    ui_core::GlowSpillOverlay spill;
    juce::Image target;
    float scale;
    std::unique_ptr<plot_reference::ReferencePlotRenderer> reference; // draws the frames instead when set

    Scene(PlotSize size, bool drawnByReference) : scale(size.scale)
    {
        // Room around the plot as in the editor, so that the spill has somewhere to go.
        editor.setBounds(0, 0, size.width + 32, size.height + 80);
        editor.addAndMakeVisible(plot);
        editor.addAndMakeVisible(spill);
        plot.setBounds(16, 16, size.width, size.height);
        plot.setStyle(ui_core::WaveformVisualizerRoles::Editor(true, 0.716f));
        if (drawnByReference)
            reference = std::make_unique<plot_reference::ReferencePlotRenderer>();
        spill.setVisualizer(&plot);
        target = juce::Image(juce::Image::ARGB, juce::roundToInt((float) editor.getWidth() * scale),
                             juce::roundToInt((float) editor.getHeight() * scale), true);
    }

    // The frame a paced repaint produces: the plot with its bezel, then the spill, which re-renders on its
    // throttled request.
    void frame(double& clock)
    {
        spill.setClock([&clock] { return clock; });
        clock += 40.0;
        spill.throttledRepaint();
        juce::Graphics g(target);
        g.addTransform(juce::AffineTransform::scale(scale));
        if (reference != nullptr)
        {
            reference->paintInParent(g, plot, spill);
            return;
        }
        {
            juce::Graphics::ScopedSaveState s(g);
            g.setOrigin(plot.getPosition());
            g.reduceClipRegion(plot.getLocalBounds());
            plot.paintEntireComponent(g, true);
        }
        g.setOrigin(spill.getPosition());
        g.reduceClipRegion(spill.getLocalBounds());
        spill.paintEntireComponent(g, true);
    }
};

// Each frame gets its data anew, as the editor's tick hands it over every 50 ms; feed does nothing for a frozen
// curve, which was handed over once.
template <typename Feed>
void runFrames(benchmark::State& state, Scene& scene, Feed&& feed)
{
    double clock = 0.0;
    feed();
    scene.frame(clock); // builds the caches, as the first frame after opening does
    for (auto _ : state)
    {
        feed();
        scene.frame(clock);
        benchmark::DoNotOptimize(scene.target.getPixelData());
    }
}

void plotFrameXY(benchmark::State& state, bool reference)
{
    Scene scene(plotSize(state.range(0)), reference);
    const auto pts = liveTanhPoints(2048);
    runFrames(state, scene, [&] { scene.plot.setPoints(pts); });
}

void plotFrameTime(benchmark::State& state, bool reference)
{
    Scene scene(plotSize(state.range(0)), reference);
    std::vector<float> x, y;
    timeTraces(8192, x, y);
    runFrames(state, scene, [&] { scene.plot.setTimeSeries(x, y); });
}

// A frozen fitted curve (16384 points) on a paused display: the plot keeps repainting through its glow countdown
// while nothing changes.
void plotFrameFrozenCurve(benchmark::State& state, bool reference)
{
    Scene scene(plotSize(state.range(0)), reference);
    std::vector<juce::Point<double>> curve;
    for (int i = 0; i < 16384; ++i)
    {
        const double x = -1.0 + 2.0 * i / 16383.0;
        curve.push_back({ x, std::tanh(2.5 * x) / std::tanh(2.5) });
    }
    scene.plot.setPoints(curve);
    runFrames(state, scene, [] {});
}

// The message thread's work per frame when the plot composes on its render thread: painting the finished frame (one
// opaque copy) and its spill, in the thread's own CPU time. New X-Y data every frame; the composition it waits for is
// not timed.
void BM_PlotPaint(benchmark::State& state)
{
    Scene scene(plotSize(state.range(0)), false);
    scene.plot.setComposeOnThread(true);
    const std::vector<juce::Point<double>> pts[2] = { liveTanhPoints(2048), liveTanhPoints(2047) };
    double clock = 0.0;
    for (int i = 0; i < 3; ++i) // the display scale, then the caches of both frames
    {
        scene.plot.setPoints(pts[i % 2]);
        scene.plot.waitForFrame();
        scene.frame(clock);
    }
    int k = 0;
    for (auto _ : state)
    {
        scene.plot.setPoints(pts[++k % 2]);
        scene.plot.waitForFrame();
        const double start = threadCpuSeconds();
        scene.frame(clock);
        state.SetIterationTime(threadCpuSeconds() - start);
        benchmark::DoNotOptimize(scene.target.getPixelData());
    }
}

void BM_PlotFrameXY(benchmark::State& state) { plotFrameXY(state, false); }
void BM_PlotFrameXYReference(benchmark::State& state) { plotFrameXY(state, true); }
void BM_PlotFrameTime(benchmark::State& state) { plotFrameTime(state, false); }
void BM_PlotFrameTimeReference(benchmark::State& state) { plotFrameTime(state, true); }
void BM_PlotFrameFrozenCurve(benchmark::State& state) { plotFrameFrozenCurve(state, false); }
void BM_PlotFrameFrozenCurveReference(benchmark::State& state) { plotFrameFrozenCurve(state, true); }

// The two time traces' core strokes at physical resolution, as the frame at display scale 2 of the largest plot
// (large:2) draws them: the vertices the plot builds from the frame benchmark's traces.
template <typename Stroke>
void traceRaster(benchmark::State& state, Stroke&& stroke)
{
    const auto size = plotSize(2);
    ui_core::WaveformVisualizer plot;
    plot.setBounds(0, 0, size.width, size.height);
    const auto style = ui_core::WaveformVisualizerRoles::Editor(true, 0.716f);
    plot.setStyle(style);
    std::vector<float> x, y;
    timeTraces(8192, x, y);
    plot.setTimeSeries(x, y);
    plot.prepareFrame(size.scale); // builds the paths
    struct Trace
    {
        std::vector<juce::Point<float>> points;
        float width;
    } traces[2] = { { {}, style.secondaryWidth * size.scale }, { {}, style.primaryCoreWidth * size.scale } };
    const juce::Path* paths[2] = { &plot.getSecondaryPath(), &plot.getPrimaryPath() };
    for (int t = 0; t < 2; ++t)
        for (juce::Path::Iterator it(*paths[t]); it.next();)
            if (it.elementType == juce::Path::Iterator::startNewSubPath
                || it.elementType == juce::Path::Iterator::lineTo)
                traces[t].points.push_back(juce::Point<float>(it.x1, it.y1) * size.scale);
    const int width = juce::roundToInt((float) size.width * size.scale);
    const int height = juce::roundToInt((float) size.height * size.scale);
    ui_core::CoverageMask masks[2];
    for (auto& m : masks)
        m.setSize(width, height);
    for (auto _ : state)
        for (int t = 0; t < 2; ++t)
        {
            masks[t].clear();
            stroke(masks[t], traces[t].points.data(), (int) traces[t].points.size(), traces[t].width);
            benchmark::DoNotOptimize(masks[t].row(0));
        }
    state.counters["vertices"] = (double) (traces[0].points.size() + traces[1].points.size());
}

void BM_TraceRasterPolyline(benchmark::State& state)
{
    traceRaster(state, [](ui_core::CoverageMask& mask, const juce::Point<float>* points, int n, float width)
                { ui_core::strokePolyline(mask, points, n, width); });
}

void BM_TraceRasterColumns(benchmark::State& state)
{
    ui_core::ColumnRaster columns;
    traceRaster(state, [&columns](ui_core::CoverageMask& mask, const juce::Point<float>* points, int n, float width)
                { columns.stroke(mask, points, n, width); });
}

void BM_StackBlur1000(benchmark::State& state)
{
    juce::Image image(juce::Image::ARGB, 1000, 1000, true);
    {
        std::mt19937 rng(1);
        juce::Image::BitmapData d(image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < 1000; ++y)
            for (int x = 0; x < 1000; ++x)
            {
                const auto a = (juce::uint8) (rng() & 0xff);
                auto* p = d.getPixelPointer(x, y);
                p[0] = p[1] = p[2] = (juce::uint8) (a / 2);
                p[3] = a;
            }
    }
    const int radius = (int) state.range(0);
    for (auto _ : state)
    {
        ui_core::stackBlurScalar(image, radius);
        benchmark::DoNotOptimize(image.getPixelData());
    }
}
} // namespace

BENCHMARK(BM_PlotFrameXY)->Arg(0)->Arg(1)->Arg(2)->ArgName("large")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlotFrameXYReference)->Arg(0)->Arg(1)->Arg(2)->ArgName("large")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlotFrameTime)->Arg(0)->Arg(1)->Arg(2)->ArgName("large")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlotFrameTimeReference)->Arg(0)->Arg(1)->Arg(2)->ArgName("large")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlotFrameFrozenCurve)->Arg(0)->ArgName("large")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlotFrameFrozenCurveReference)->Arg(0)->ArgName("large")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlotPaint)->Arg(0)->Arg(1)->Arg(2)->ArgName("large")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TraceRasterPolyline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TraceRasterColumns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StackBlur1000)->Arg(2)->Arg(31)->ArgName("radius")->Unit(benchmark::kMillisecond);
