// The files a measurement produces (tfunc preset, CSV of the points, PNG picture) and writing a set of them so that
// either all of them appear or none: every file goes to a temporary sibling first and is renamed into place only
// when all were written completely.
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace ondrel_cli
{
class CurveFiles
{
public:
    // The exact bytes the plug-in saves for this curve and artist; an empty block when the curve is not 16384 values.
    static juce::MemoryBlock presetBytes(const std::vector<double>& curve, const juce::String& artist);

    // "input,output" then one line per grid point; the outputs as the preset stores them (32-bit floats). With a band
    // (half-widths, one per point), two more columns "lower,upper": output minus and plus the half-width, empty where
    // the band is unknown.
    static juce::String csvText(const std::vector<double>& curve, const std::vector<double>& band = {});
};

class StagedFiles
{
public:
    void add(const juce::File& target, juce::MemoryBlock bytes);

    // Writes everything; on failure removes what it wrote, leaves every target untouched and returns the reason.
    juce::String commit();

private:
    struct Entry
    {
        juce::File target;
        juce::MemoryBlock bytes;
        juce::File temporary;
    };
    std::vector<Entry> entries;
};
} // namespace ondrel_cli
