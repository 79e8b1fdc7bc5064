// Starts the stand-alone build as a user would on the X server, checks it shows a painted window and keeps running,
// screenshots the screen, then ends it the way Ctrl+C does and checks it shuts down on its own.
#pragma once

#include "HostCheck.h"
#include "X11Desktop.h"

#include <vector>

class StandaloneCheck
{
public:
    StandaloneCheck(juce::File program, juce::File screenshotFolder, X11Desktop& desktop);

    std::vector<HostCheckFinding> run();

private:
    void expect(const juce::String& name, bool passed, const juce::String& detail);

    juce::File executable;
    juce::File screenshots;
    X11Desktop& desktop;
    std::vector<HostCheckFinding> findings;
};
