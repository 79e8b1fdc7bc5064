// The host's top-level window around a plug-in editor: JUCE draws its own title bar, so no window manager is needed.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class HostWindow : public juce::DocumentWindow
{
public:
    HostWindow(const juce::String& title, juce::AudioProcessorEditor& content, juce::Point<int> topLeft)
        : juce::DocumentWindow(title, juce::Colours::darkgrey, 0, true)
    {
        setUsingNativeTitleBar(false);
        setResizable(true, false);
        setContentNonOwned(&content, true);
        setTopLeftPosition(topLeft);
        setVisible(true);
    }

    void closeButtonPressed() override {}
};
