// Opens the plug-in's editor the way a VST3 host does, in a real window on the X server, while a host audio thread
// feeds it a measurement signal: screenshots, a freeze click, host-side resizing and scaling, close and reopen, and
// tearing the instance down while a refit runs.
#pragma once

#include "HostAudioThread.h"
#include "HostCheck.h"
#include "X11Desktop.h"

#include <memory>
#include <vector>

class EditorCheck
{
public:
    EditorCheck(juce::File bundleToCheck, juce::File screenshotFolder, X11Desktop& desktop);
    ~EditorCheck();

    std::vector<HostCheckFinding> run();

private:
    class HostWindow;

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
    void setParameterByName(const juce::String& name, float normalisedValue);

    void checkLivePlot();
    void checkSizeLimits();
    void checkFreezeClick();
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
    static juce::PropertiesFile themeSettings();
    void checkLogoMenu();
    void checkDisplaySettings();
    void checkUpdateDialog();
    void checkClosingWithDialogsOpen();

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
};
