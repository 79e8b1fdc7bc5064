// Replaces a file's contents so that a reader sees either the old file or the complete new one, never a partial write.
#pragma once

#include <juce_core/juce_core.h>

namespace Service
{
class SafeFileReplace
{
public:
    // Writes the bytes to a hidden temporary file next to target, checks that all of them reached it, then moves it
    // over target. On any failure target is untouched, the temporary file is removed and false is returned.
    static bool replaceWithData(const juce::File& target, const void* data, size_t size);
};
} // namespace Service
