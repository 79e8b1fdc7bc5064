// The plug-in's window: the plot above a strip of controls. A shell that builds and wires its parts (control strip,
// capture cycle, window fit, display settings, update check, save flow, latency detection, test signal), lays out the plot, the
// strip and the status line, forwards its tick, and dispatches the Ctrl+S shortcut, the plot's menu and the logo's
// menu. Everything here runs on the message thread; the audio thread never reaches it.
#pragma once

#include "editor/CaptureCycle.h"
#include "editor/ControlStrip.h"
#include "editor/DisplaySettingsFlow.h"
#include "editor/LatencyDetection.h"
#include "editor/LogoMenu.h"
#include "editor/PresetSaveFlow.h"
#include "editor/TestSignalCapture.h"
#include "editor/UpdateCheckFlow.h"
#include "editor/WindowFit.h"
#include "visualisation/GlowSpillOverlay.h"
#include "visualisation/WaveformVisualizer.h"
#include "widgets/ComboBoxPopupLookAndFeel.h"
#include "widgets/OverlayHost.h"
#include "widgets/TooltipDisplayPanel.h"
#include "widgets/WarningOverlayPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class PluginAudioProcessor;

class PluginProcessorEditor : public juce::AudioProcessorEditor,
                              public ui_core::OverlayHost,
                              public juce::KeyListener,
                              private juce::Timer
{
public:
    enum class GridStrength
    {
        Faint = 0,
        Medium = 1,
        Strong = 2
    };

    // The bottom-right resize grip: four diagonal lines that light up under the mouse.
    class CornerResizerLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        void drawCornerResizer(juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging) override;
    };

    explicit PluginProcessorEditor(PluginAudioProcessor& processor);
    ~PluginProcessorEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;
    void parentHierarchyChanged() override;
    void parentSizeChanged() override;
    bool keyPressed(const juce::KeyPress& key, juce::Component* originatingComponent) override;
    using juce::Component::keyPressed;
    // The logo menu opens on hover, without a click.
    void mouseEnter(const juce::MouseEvent& e) override;

    // The host's scale factor; the window fit multiplies it with the user's UI scale.
    void setScaleFactor(float newScale) override;

    // The plot's menu: grid strength, display mode and "Detect Latency".
    void showVisualizerContextMenu();
    void applyGridStrengthSelection(GridStrength strength);
    GridStrength getGridStrength() const noexcept { return gridStrength; }

    // Where the mouse is, in screen coordinates (the logo menu closes when it leaves); tests replace it.
    std::function<juce::Point<float>()> mouseScreenPosition;
    // Opens a web address; the default browser unless replaced (tests record the address instead).
    std::function<void(const juce::URL&)> openInBrowser;

    // The 50 ms tick, callable directly so that tests and benchmarks drive it without waiting.
    void timerCallback() override;

    // The parts, and the children the shell owns itself, for tests and the benchmarks.
    ControlStrip& getControlStrip() noexcept { return strip; }
    CaptureCycle& getCaptureCycle() noexcept { return cycle; }
    WindowFit& getWindowFit() noexcept { return windowFit; }
    DisplaySettingsFlow& getDisplaySettings() noexcept { return displaySettings; }
    PresetSaveFlow& getSaveFlow() noexcept { return saveFlow; }
    UpdateCheckFlow& getUpdateCheck() noexcept { return updateCheck; }
    LatencyDetection& getLatencyDetection() noexcept { return latencyDetection; }
    TestSignalCapture& getTestSignal() noexcept { return testSignal; }
    ui_core::WaveformVisualizer& getVisualizer() noexcept { return visualizer; }
    ui_core::GlowSpillOverlay& getGlowOverlay() noexcept { return glowOverlay; }
    ui_core::TooltipDisplayPanel& getTooltipPanel() noexcept { return tooltipPanel; }
    ui_core::WarningOverlayPanel& getWarningOverlay() noexcept { return warningOverlay; }
    LogoMenu* getLogoMenu() noexcept { return logoMenu.get(); }

private:
    void createOverlaysAndTooltip();
    void wireCallbacks();
    // Builds every style again from the design tokens, which follow the theme, and repaints.
    void refreshAllStyles();
    void showPlayOrFreeze();
    TestSignalCapture::Hooks testSignalHooks();
    void save();
    void showLogoMenu();
    void closeLogoMenu();
    void closeLogoMenuIfMouseLeft();
    void updateWarningOverlay();

    PluginAudioProcessor& audioProcessor;

    CornerResizerLookAndFeel cornerLookAndFeel;
    WindowFit windowFit;
    ui_core::ComboBoxPopupLookAndFeel popupLookAndFeel;
    ui_core::WaveformVisualizer visualizer;
    ControlStrip strip;
    ui_core::GlowSpillOverlay glowOverlay;
    ui_core::TooltipDisplayPanel tooltipPanel { *this };
    ui_core::WarningOverlayPanel warningOverlay;

    GridStrength gridStrength = GridStrength::Faint;
    ui_core::DisplayMode displayMode = ui_core::DisplayMode::Segments;

    CaptureCycle cycle { audioProcessor, visualizer,
                         [this](const juce::String& message) { tooltipPanel.setStatusMessage(message); } };
    PresetSaveFlow saveFlow { *this };
    LatencyDetection latencyDetection { audioProcessor, [this] { return cycle.isFrozen(); },
                                        [this](const juce::String& message) { tooltipPanel.setStatusMessage(message); } };
    std::unique_ptr<LogoMenu> logoMenu;
    DisplaySettingsFlow displaySettings { *this, windowFit, [this] { refreshAllStyles(); } };
    UpdateCheckFlow updateCheck { *this, [this](const juce::URL& address) { openInBrowser(address); } };
    TestSignalCapture testSignal { audioProcessor, *this, testSignalHooks() };

    JUCE_DECLARE_WEAK_REFERENCEABLE(PluginProcessorEditor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginProcessorEditor)
};
