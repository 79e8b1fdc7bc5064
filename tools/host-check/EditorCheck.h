// Opens the plug-in's editor the way a VST3 host does, in a real window on the X server, while a host audio thread
// feeds it a measurement signal: screenshots, a freeze click, host-side resizing and scaling, close and reopen, and
// tearing the instance down while a refit runs.
#pragma once

#include "FakeFileDialog.h"
#include "HostAudioThread.h"
#include "HostCheck.h"
#include "HostWindow.h"
#include "X11Desktop.h"

#include <memory>
#include <vector>

class EditorCheck
{
public:
    // How the host wires the sidechain: as a user should, or two ways a host can leave the plug-in without X (for
    // showing that the check then fails).
    enum class Sidechain
    {
        connected,
        disabled,
        silent
    };

    EditorCheck(juce::File bundleToCheck, juce::File screenshotFolder, X11Desktop& desktop,
                Sidechain sidechain = Sidechain::connected);
    ~EditorCheck();

    std::vector<HostCheckFinding> run();

private:

    void expect(const juce::String& name, bool passed, const juce::String& detail);

    bool createInstance();
    bool openEditor();
    void closeEditor();
    void destroyInstance();

    // The plug-in's own X window (physical pixels) and the host-side editor's size.
    juce::Rectangle<int> pluginWindowBounds() const;
    juce::Rectangle<int> hostWindowBounds() const;
    bool pluginWindowMatchesEditor() const;
    juce::String describeSizes() const;
    bool resizeEditor(int width, int height);
    bool setHostScale(float scale);
    // Clicks where the product editor's freeze button sits; returns that point in the editor's logical pixels.
    juce::Point<int> clickFreeze();
    juce::Image screenshot(const juce::String& fileName);
    void pump(int milliseconds);
    bool pumpUntil(const std::function<bool()>& done, int timeoutMilliseconds);
    // Sets a host-side parameter found by its name; a name the plug-in does not have fails the check.
    void setParameterByName(const juce::String& name, float normalisedValue);
    juce::AudioProcessorParameter* parameterNamed(const juce::String& name) const;
    // The value as the plug-in writes it (its own text), read as a number.
    double plainValueOf(const juce::String& name) const;

    void checkLivePlot();
    void checkSizeLimits();
    void checkResize();
    void checkHostScale();
    void checkCloseAndReopen();
    void checkTeardownDuringRefit();

    // The logo menu and its dialogs, reached with the mouse as a user reaches them (EditorDialogsCheck.cpp).
    juce::Point<int> logicalToScreen(juce::Point<int> logical) const;
    juce::Rectangle<int> logicalToWindow(juce::Rectangle<int> logical) const;
    juce::Point<int> logicalSize() const;
    void hover(juce::Point<int> logical);
    void clickAt(juce::Point<int> logical);
    juce::Image grab() const;
    bool openLogoMenuItem(int item);
    // The plug-in's theme file as any program of the same user finds it.
    static juce::PropertiesFile preferencesFile(const juce::String& name);
    static juce::PropertiesFile themeSettings();
    void checkLogoMenu();
    void checkDisplaySettings();
    void checkUpdateDialog();
    void checkClosingWithDialogsOpen();

    // Keys, drags and the plot's menu through the window system, judged by what they leave (EditorInputCheck.cpp).
    static constexpr int kDeviceLatency = 3;
    static juce::PropertiesFile artistSettings();
    juce::File savedCurvesFolder() const;
    void pressOverPlot(unsigned long keysym, bool control = false);
    enum class PlotMenuItem
    {
        gridStrength = 0,
        displayMode = 1,
        detectLatency = 2
    };
    // Right-clicks the plot and clicks an item, or the sub-item of an item's sub-menu.
    void pickFromPlotMenu(PlotMenuItem item, int subItem = -1);
    void checkLatencyBoxGestures();
    void checkDetectLatencyWhileLive();
    void checkCtrlSWhileLive(FakeFileDialog& dialog);
    void checkFreezeFitsTheDevice(FakeFileDialog& dialog);
    void checkReplaceIsAsked(FakeFileDialog& dialog);
    void checkPlotMenuWhileFrozen();

    juce::File bundle;
    juce::File screenshots;
    X11Desktop& desktop;
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    std::vector<HostCheckFinding> findings;

    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<HostAudioThread> audio;
    std::unique_ptr<HostWindow> window;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    float hostScale = 1.0f;
    Sidechain sidechain;
};
