// The test signal as a file to play through a device: the WAV bytes `ondrel-durud signal` writes, the step durations
// a menu offers and the file's default name.
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace Service
{
class TestSignalFile
{
public:
    // The signal as a 32-bit float mono WAV file's bytes; empty when it could not be encoded.
    static juce::MemoryBlock wavBytes(double rate, double stepSeconds);

    // Seconds per step to choose from, shortest first, all within the signal's allowed range (the tool accepts any
    // tenth of a second in it); the first is the default.
    static std::vector<double> stepSecondsChoices();

    // The menu's words for a choice: "2 s per step, 22.4 s in all" (the whole file's length, in tenths).
    static juce::String choiceText(double rate, double stepSeconds);

    // "ondrel-test-signal-48000Hz-2s.wav" (a step of 2.5 s: "-2.5s").
    static juce::String fileName(double rate, double stepSeconds);
};
} // namespace Service
