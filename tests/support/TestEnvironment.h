// Every test program that links JuceTestEnvironment.cpp runs with HOME (and the user configuration folder) pointing at a fresh temporary folder, so no
// test reads or writes the real home folder. Also gives the program a JUCE message manager for its whole run.
#pragma once

#include <juce_core/juce_core.h>

namespace test_support
{
// The temporary folder HOME points at.
juce::File testHome();

// A fresh folder under the system temporary folder, deleted with everything in it when the object goes.
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();
    const juce::File& get() const { return folder; }

    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

private:
    juce::File folder;
};
} // namespace test_support
