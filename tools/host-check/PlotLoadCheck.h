// What the live plot costs a host: the editor in a real window at 1600 by 1012 with host scale 2 on a 3840 by 2160
// screen, then at 700 by 550 with scale 1, while a 997 Hz sine through a soft clipper plays, in X-Y and in time
// mode. Reports the message thread's CPU time per second (its own CPU clock) and the frames the plug-in's window
// showed per second (the X server's damage reports on that window).
#pragma once

#include "HostAudioThread.h"
#include "HostCheck.h"
#include "HostWindow.h"
#include "X11Desktop.h"

#include <memory>
#include <vector>

class PlotLoadCheck
{
public:
    PlotLoadCheck(juce::File bundleToCheck, X11Desktop& desktop);
    ~PlotLoadCheck();

    std::vector<HostCheckFinding> run();

private:
    class FrameCounter;

    bool createInstance();
    bool openEditor(int width, int height, float hostScale);
    void closeEditor();
    void measure(const juce::String& name, bool timeMode, int seconds);
    void pump(int milliseconds);
    unsigned long pluginWindow() const;

    juce::File bundle;
    X11Desktop& desktop;
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    std::vector<HostCheckFinding> findings;

    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<HostAudioThread> audio;
    std::unique_ptr<HostWindow> window;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    float scale = 1.0f;
};
