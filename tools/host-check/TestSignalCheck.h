// The test signal as a user meets it in a host: the plug-in's editor in a real window, "Export Test Signal" picked from
// the plot's menu with the pointer and answered in the (fake) save dialog, that file played through devices whose
// truth is known, and what the plug-in then shows and saves: the latency it sets, the curve Ctrl+S writes and the
// verdicts of "Save Report...". Also a host that stops mid-signal and an editor closed mid-signal. VST3 or LV2.
#pragma once

#include "FakeFileDialog.h"
#include "HostCheck.h"
#include "HostWindow.h"
#include "TestSignalPlayer.h"
#include "X11Desktop.h"

#include <memory>
#include <vector>

class TestSignalCheck
{
public:
    // The plug-in through JUCE's VST3 hosting (bundle) or its LV2 hosting (bundle and URI).
    struct Plugin
    {
        juce::File bundle;
        juce::String lv2Uri; // empty: the bundle is a VST3 one
    };

    TestSignalCheck(Plugin plugin, juce::File screenshotFolder, X11Desktop& desktop);
    ~TestSignalCheck();

    std::vector<HostCheckFinding> run();

private:
    struct Device;

    void expect(const juce::String& name, bool passed, const juce::String& detail);
    bool createInstance();
    bool openEditor();
    void closeEditor();
    void destroyInstance();

    void pump(int milliseconds);
    bool pumpUntil(const std::function<bool()>& done, int timeoutMilliseconds);
    juce::Rectangle<int> pluginWindowBounds() const;
    bool pluginWindowMatchesEditor() const;
    juce::Point<int> logicalSize() const;
    juce::Point<int> toScreen(juce::Point<int> logical) const;
    void hover(juce::Point<int> logical);
    void clickAt(juce::Point<int> logical);
    void screenshot(const juce::String& fileName);

    juce::AudioProcessorParameter* parameterNamed(const juce::String& name) const;
    double plainValueOf(const juce::String& name) const;
    void setLatencies(double x, double y);

    // The plot's menu, opened with a right click where no card covers the plot.
    enum class PlotMenuItem
    {
        exportTestSignal = 0,
        showReport = 1,
        saveReport = 2
    };
    void pickFromPlotMenu(PlotMenuItem item, int subItem = -1, const juce::String& screenshotOfOpenMenu = {});
    // Waits for a file the fake dialog was told to answer with; false when it never came.
    bool waitForFile(const juce::File& file, int timeoutMilliseconds);

    bool exportSignal();
    TestSignalPlayer::Recording throughDevice(const Device& device) const;
    void captureThrough(const Device& device, bool firstCapture);
    void checkSavedCurve(const Device& device);
    juce::var saveReport(const juce::String& name);
    void checkHostStopsMidSignal();
    void checkEditorClosedMidSignal();

    Plugin plugin;
    juce::File screenshots;
    X11Desktop& desktop;
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::File lv2SearchPath;
    std::vector<HostCheckFinding> findings;

    std::unique_ptr<FakeFileDialog> dialog;
    juce::File work; // the files the dialog answers with
    std::vector<float> signal; // the plug-in's export

    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<TestSignalPlayer> player;
    std::unique_ptr<HostWindow> window;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
