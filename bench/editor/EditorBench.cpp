// The editor's costs on the host's message thread: one 50 ms tick (history read, alignment, gains, hand-over to the
// plot), one paint of the whole editor next to the plot's own paint (its finished frame and spill) in the same
// editor, and one live preview step of the display settings.
#include "design/ThemeOverrides.h"
#include "editor/PluginProcessorEditor.h"
#include "processor/ParameterIds.h"
#include "processor/PluginAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <ctime>

namespace
{
// The calling thread's own CPU time: the paint's cost to the message thread, whatever else shares the machine.
double threadCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

struct EditorScene
{
    PluginAudioProcessor processor;
    std::unique_ptr<PluginProcessorEditor> editor;
    juce::Image target;
    float scale = 1.0f;
    double clock = 0.0;

    EditorScene(int width, int height, float displayScale, bool timeMode) : scale(displayScale)
    {
        // A full history of a 997 Hz sine (X) through a soft clipper (Y).
        for (int i = 0; i < StereoHistoryBuffer::kCapacity; ++i)
        {
            const double x = std::sin(2.0 * juce::MathConstants<double>::pi * 997.0 * i / 48000.0);
            processor.historyBuffer.push(x, std::tanh(2.5 * x) / std::tanh(2.5));
        }
        processor.sidechainActive = true;
        setPlain(ParameterIds::latencyX, 2.5f);
        setPlain(ParameterIds::scaleX, -1.0f);
        setPlain(ParameterIds::visualizationMode, timeMode ? 1.0f : 0.0f);
        setPlain(ParameterIds::timeWindow, 4.0f); // 8k
        editor = std::make_unique<PluginProcessorEditor>(processor);
        editor->setSize(width, height);
        target = juce::Image(juce::Image::ARGB, juce::roundToInt((float) width * scale),
                             juce::roundToInt((float) height * scale), true);
        editor->getGlowOverlay().setClock([this] { return clock; });
    }

    ~EditorScene() { processor.editorBeingDeleted(editor.get()); }

    void setPlain(const char* id, float value)
    {
        auto* p = processor.parameters.getParameter(id);
        p->setValueNotifyingHost(p->convertTo0to1(value));
    }

    // A tick's new trace, then the spill's throttled request, as the plot's frame callback makes it.
    void newFrame()
    {
        editor->timerCallback();
        clock += 40.0;
        editor->getGlowOverlay().throttledRepaint();
    }

    void paintEditor()
    {
        juce::Graphics g(target);
        g.addTransform(juce::AffineTransform::scale(scale));
        editor->paintEntireComponent(g, true);
    }

    void paintPlotOnly()
    {
        juce::Graphics g(target);
        g.addTransform(juce::AffineTransform::scale(scale));
        for (juce::Component* c : { (juce::Component*) &editor->getVisualizer(), (juce::Component*) &editor->getGlowOverlay() })
        {
            juce::Graphics::ScopedSaveState s(g);
            g.setOrigin(c->getPosition());
            g.reduceClipRegion(c->getLocalBounds());
            c->paintEntireComponent(g, true);
        }
    }
};

void BM_EditorTickXY(benchmark::State& state)
{
    EditorScene scene(700, 550, 1.0f, false);
    for (auto _ : state)
        scene.editor->timerCallback();
}

void BM_EditorTickTime(benchmark::State& state)
{
    EditorScene scene(700, 550, 1.0f, true);
    for (auto _ : state)
        scene.editor->timerCallback();
}

// A new trace each frame, then the paint; large: 0 is 700 by 550 at scale 1, 1 is 1600 by 1080 at scale 2. The plot
// composes on its render thread as on screen; only the paint is timed, in the message thread's own CPU time, once
// the thread has finished the frame.
void runPaints(benchmark::State& state, void (EditorScene::*paint)())
{
    const bool large = state.range(0) != 0;
    EditorScene scene(large ? 1600 : 700, large ? 1080 : 550, large ? 2.0f : 1.0f, false);
    auto& plot = scene.editor->getVisualizer();
    plot.setComposeOnThread(true);
    for (int i = 0; i < 3; ++i) // the display scale, then the caches of both frames, as the first frames after opening
    {
        scene.newFrame();
        plot.waitForFrame();
        (scene.*paint)();
    }
    for (auto _ : state)
    {
        scene.newFrame();
        plot.waitForFrame();
        const double start = threadCpuSeconds();
        (scene.*paint)();
        state.SetIterationTime(threadCpuSeconds() - start);
        benchmark::DoNotOptimize(scene.target.getPixelData());
    }
}

void BM_EditorPaint(benchmark::State& state)
{
    runPaints(state, &EditorScene::paintEditor);
}

// The plot and its spill alone, in the same editor: what the whole paint is compared with.
void BM_EditorPlotOnly(benchmark::State& state)
{
    runPaints(state, &EditorScene::paintPlotOnly);
}
// One step of a hue slider dragged in the open display settings: the theme changes, every style is rebuilt from the
// tokens, and the whole editor (plot, strip and the settings card) is painted again.
void BM_DisplaySettingsPreviewStep(benchmark::State& state)
{
    EditorScene scene(700, 550, 1.0f, false);
    scene.newFrame();
    scene.editor->getDisplaySettings().show();
    juce::Slider* hue = nullptr;
    for (auto* child : scene.editor->getDisplaySettings().getPanel()->getChildren())
        if (child->getName() == "primaryHueSlider")
            hue = dynamic_cast<juce::Slider*>(child);
    if (hue == nullptr)
    {
        state.SkipWithError("no hue slider");
        return;
    }
    scene.paintEditor();
    int step = 0;
    for (auto _ : state)
    {
        hue->setValue(0.2 + 0.001 * (step++ % 500), juce::sendNotificationSync);
        scene.paintEditor();
        benchmark::DoNotOptimize(scene.target.getPixelData());
    }
    ThemeOverrides::instance().restoreDefaults();
}
} // namespace

BENCHMARK(BM_DisplaySettingsPreviewStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorTickXY)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorTickTime)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorPaint)->Arg(0)->Arg(1)->ArgName("large")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorPlotOnly)->Arg(0)->Arg(1)->ArgName("large")->UseManualTime()->Unit(benchmark::kMillisecond);
