// Renders the plot (every mode at display scales 1 and 2 beside the JUCE reference renderer), the displays and
// the panels to PNG files under /tmp/vis-renders for a person to look at. Not a test: run it after changing how
// something draws.
#include "VisTestSupport.h"
#include "support/StubProcessor.h"
#include "support/plot-reference/ReferencePlotRenderer.h"

#include "design/DesignTokens.h"
#include "editor/strip/ControlPanels.h"
#include "visualisation/GlowSpillOverlay.h"
#include "editor/strip/ScaleDisplay.h"
#include "editor/strip/SmoothingDisplay.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>
#include <functional>
#include <random>

namespace
{
// Lays out the plot as in the editor: a 732 by 540 parent with the plot inset by 16 at 700 by 482,
// and the spill overlay attached to the plot.
struct Editorish
{
    juce::Component editor;
    ui_core::WaveformVisualizer plot;
    // spill is declared after plot, so it is destroyed first and never holds a pointer to a plot
    // that is already gone.
    ui_core::GlowSpillOverlay spill;

    Editorish()
    {
        editor.setBounds(0, 0, 732, 540);
        editor.addAndMakeVisible(plot);
        // Children added later paint above earlier ones, so the spill draws on top of the plot.
        editor.addAndMakeVisible(spill);
        plot.setBounds(16, 16, 700, 482);
        // renderPlots replaces this style with one that follows each mode's glow flag.
        plot.setStyle(ui_core::WaveformVisualizerRoles::Editor(true, 0.716f));
        spill.setVisualizer(&plot);
    }

    // The editor's picture of the plot and its spill, by their own paint or by the reference renderer.
    juce::Image render(float scale, bool reference)
    {
        // The image is sized in physical pixels, so scale 2 gives 1464 by 1080.
        juce::Image image(juce::Image::ARGB, juce::roundToInt(732 * scale), juce::roundToInt(540 * scale), true);
        juce::Graphics g(image);
        // With the scale in the transform, components keep painting in their logical coordinates.
        g.addTransform(juce::AffineTransform::scale(scale));
        // The parent's fill goes down first so that transparent parts of the plot and spill show
        // the editor's background.
        g.fillAll(DesignTokens::Semantic::color()[1]);
        if (reference)
            plot_reference::ReferencePlotRenderer().paintInParent(g, plot, spill);
        else
            editor.paintEntireComponent(g, true);
        return image;
    }
};

struct Params : test_support::StubProcessor
{
    // The state is built on this processor with no undo manager; layout() supplies its parameters.
    Params() : state(*this, nullptr, "P", layout()) {}
    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout l;
        // These ranges, -36..36 and 0..100, match the ranges renderControls gives the panel knobs.
        l.add(std::make_unique<juce::AudioParameterFloat>(juce::ParameterID { "scaleX", 1 }, "Scale X",
                                                          juce::NormalisableRange<float>(-36, 36), -12.345f));
        l.add(std::make_unique<juce::AudioParameterFloat>(juce::ParameterID { "scaleY", 1 }, "Scale Y",
                                                          juce::NormalisableRange<float>(-36, 36), 0.0f));
        l.add(std::make_unique<juce::AudioParameterInt>(juce::ParameterID { "smoothing", 1 }, "Smoothing", 0, 100, 9));
        return l;
    }
    // Declared after the base, so the processor exists when the state is built with *this.
    juce::AudioProcessorValueTreeState state;
};

// Every plot mode at display scales 1 and 2, drawn by the plot's own frame and by the JUCE reference renderer,
// side by side in one picture (the frame on the left).
void renderPlots()
{
    // A fixed seed gives the same noisy trace on every run.
    std::mt19937 rng(3);
    std::normal_distribution<double> noise(0.0, 0.006);
    std::vector<juce::Point<double>> live;
    for (int i = 0; i < 2048; ++i)
    {
        // A sine of amplitude 0.95 with a period of 441 samples; 2048 points cover about 4.6
        // cycles.
        const double x = 0.95 * std::sin(2.0 * juce::MathConstants<double>::pi * i / 441.0);
        // The noise can push y past ±1, so jlimit clamps it back into the plot's range.
        live.push_back({ x, juce::jlimit(-1.0, 1.0, std::tanh(2.5 * x) / std::tanh(2.5) + noise(rng)) });
    }
    std::vector<juce::Point<double>> curve;
    for (int i = 0; i < 16384; ++i)
    {
        // 16384 samples from -1 to 1 inclusive: i = 0 gives -1 and i = 16383 gives 1.
        const double x = -1.0 + 2.0 * i / 16383.0;
        curve.push_back({ x, std::tanh(2.5 * x) / std::tanh(2.5) });
    }
    std::vector<float> tx(2048), ty(2048);
    for (int i = 0; i < 2048; ++i)
    {
        tx[(size_t) i] = (float) (0.8 * std::sin(2.0 * juce::MathConstants<double>::pi * i / 512.0));
        // The amplitude 0.8 times 2.5 is 2, so dividing by tanh(2.0) makes the peaks land exactly
        // on ±1.
        ty[(size_t) i] = (float) std::tanh(2.5 * tx[(size_t) i]) / (float) std::tanh(2.0);
    }

    // A mode pairs an output name and a glow flag with a feed that loads data into a freshly
    // styled plot.
    struct Mode
    {
        const char* name;
        bool glow;
        std::function<void(ui_core::WaveformVisualizer&)> feed;
    };
    // The feeds capture the local data by reference, so they can only run inside this function.
    const Mode modes[] = {
        { "plot-live-xy-glow", true, [&](auto& p) { p.setPoints(live); } },
        { "plot-frozen-curve", true,
          [&](auto& p)
          {
              p.setGridStrength(3.0f);
              p.setPoints(curve);
          } },
        { "plot-time-mode", true, [&](auto& p) { p.setTimeSeries(tx, ty); } },
        { "plot-time-mode-no-glow", false, [&](auto& p) { p.setTimeSeries(tx, ty); } },
        { "plot-segments-no-glow", false, [&](auto& p) { p.setPoints(live); } },
        { "plot-scatter-glow", true,
          [&](auto& p)
          {
              p.setDisplayMode(ui_core::DisplayMode::Scatter);
              p.setPoints(live);
          } },
        { "plot-scatter-no-glow", false,
          [&](auto& p)
          {
              p.setDisplayMode(ui_core::DisplayMode::Scatter);
              p.setPoints(live);
          } },
    };
    // Seven modes at two scales give fourteen side-by-side images.
    for (const auto& mode : modes)
        for (const float scale : { 1.0f, 2.0f })
        {
            juce::Image sides[2];
            for (const bool reference : { false, true })
            {
                // Each side gets a fresh scene, so nothing set while drawing one side can carry
                // over into the other.
                Editorish scene;
                scene.plot.setStyle(ui_core::WaveformVisualizerRoles::Editor(mode.glow, 0.716f));
                mode.feed(scene.plot);
                sides[reference ? 1 : 0] = scene.render(scale, reference);
            }
            // Both sides are drawn at the same scale, so they share one size and the frame's side
            // occupies the left half.
            juce::Image both(juce::Image::ARGB, sides[0].getWidth() * 2, sides[0].getHeight(), true);
            {
                // The Graphics lives in its own scope, so it is finished with the image before the
                // image is saved.
                juce::Graphics g(both);
                g.drawImageAt(sides[0], 0, 0);
                g.drawImageAt(sides[1], sides[0].getWidth(), 0);
            }
            // For example "plot-time-mode" at scale 2 is saved as
            // "plot-time-mode-x2-vs-reference".
            const auto name = juce::String(mode.name) + (scale > 1.0f ? "-x2" : "") + "-vs-reference";
            vis_test::savePng(both, name);
            std::cout << "/tmp/vis-renders/" << name << ".png\n";
        }
}

void renderControls()
{
    // The displays are built on params.state, so params must outlive them.
    Params params;
    constexpr float kScale = 2.0f;
    // A 460 by 230 canvas at scale 2 is 920 by 460 pixels.
    juce::Image image(juce::Image::ARGB, (int) (460 * kScale), (int) (230 * kScale), true);
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(kScale));
    g.fillAll(DesignTokens::Semantic::color()[1]);

    // Clipped to the component's own bounds, as its parent in the editor clips it.
    auto place = [&g](juce::Component& c, int x, int y)
    {
        // Restores the origin and clip after each component, so one placement cannot shift or clip
        // the next.
        juce::Graphics::ScopedSaveState s(g);
        g.setOrigin(x, y);
        // The clip is applied after setOrigin, so local bounds land at (x, y) on the canvas.
        g.reduceClipRegion(c.getLocalBounds());
        c.paintEntireComponent(g, true);
    };

    ui_panels::HorizontalStrip strip;
    strip.setStyle(ui_core::HorizontalStripRoles::TopPanel());
    // Components keep a bounds origin of (0, 0); place decides where each one appears on the
    // canvas.
    strip.setBounds(0, 0, 440, 56);
    place(strip, 10, 160);

    ui_core::ScaleDisplay scale(params.state);
    auto scaleStyle = ui_core::ScaleDisplayRoles::NeutralDark();
    scaleStyle.valueFont = ui_core::FontCatalog::mono(ui_core::FontWeight::Regular, 15.0f);
    scale.setStyle(scaleStyle);
    scale.setBounds(0, 0, 122, 50);
    scale.setVisible(true);
    place(scale, 20, 163);

    ui_core::ScaleDisplay hovered(params.state);
    hovered.setStyle(scaleStyle);
    hovered.setBounds(0, 0, 122, 50);
    // The hook reports a fixed point inside the display, so it paints as hovered with no real
    // mouse.
    hovered.mousePosition = [] { return juce::Point<int>(5, 5); };
    // A synthetic event at (0, 0) with the display as both event and originating component
    // triggers its hover handling.
    hovered.mouseEnter(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0, 0, 0,
                                        &hovered, &hovered, {}, {}, {}, 1, false));
    place(hovered, 180, 163);

    ui_core::SmoothingDisplay smoothing(params.state);
    smoothing.setStyle(ui_core::SmoothingDisplayRoles::NeutralDark());
    smoothing.setBounds(0, 0, 72, 50);
    // Disabled, to show how the display looks in that state.
    smoothing.setEnabled(false);
    place(smoothing, 340, 163);

    // The panels as the editor places them: as wide as their display, 100 high, directly above it.
    ui_panels::ScaleControlsPanel scalePanel;
    scalePanel.setBounds(0, 0, 122, 100);
    // The knobs get their ranges directly, with no attachment to params.
    for (auto* k : { &scalePanel.getScaleXKnob(), &scalePanel.getScaleYKnob() })
    {
        k->setVisible(true);
        // Steps of 0.1 let the value -12.345 show how it is rounded.
        k->setRange(-36.0, 36.0, 0.1);
    }
    scalePanel.getScaleXKnob().setValue(-12.345);
    scalePanel.getScaleYKnob().setValue(0.0);
    place(scalePanel, 180, 63);

    ui_panels::SmoothingControlsPanel smoothingPanel;
    smoothingPanel.setBounds(0, 0, 72, 100);
    smoothingPanel.getSmoothingKnob().setVisible(true);
    smoothingPanel.getSmoothingKnob().setRange(0, 100, 1);
    smoothingPanel.getSmoothingKnob().setValue(9);
    place(smoothingPanel, 340, 63);

    vis_test::savePng(image, "displays-and-panels");
    std::cout << "/tmp/vis-renders/displays-and-panels.png\n";
}
} // namespace

int main()
{
    // Initialises JUCE's GUI support, which Desktop and font rendering need, for as long as main
    // runs.
    juce::ScopedJuceInitialiser_GUI gui;
    renderPlots();
    renderControls();
    return 0;
}
