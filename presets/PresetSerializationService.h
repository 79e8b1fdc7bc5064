// Converts between a transfer curve and the bytes of a "tfunc" preset file: writes format version 5, reads 3 to 5.
#pragma once

#include "estimation/CaptureLimits.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <vector>

namespace Service
{
struct SerializeResult
{
    bool success = false;
    juce::MemoryBlock bytes;
    juce::String errorMessage;
};

struct DeserializeResult
{
    bool success = false;
    std::vector<double> table;
    juce::String errorMessage;
};

class PresetSerializationService
{
public:
    // Every preset curve has this many points, on the estimation's grid x(i) = i * 2 / (kTableSize - 1) - 1.
    static constexpr int kTableSize = kCurveGridSize;

    // The format versions the reader accepts; the writer writes the newest.
    static constexpr int kOldestFormatVersion = 3;
    static constexpr int kNewestFormatVersion = 5;
    static constexpr bool isReadableFormatVersion(int version)
    {
        return version >= kOldestFormatVersion && version <= kNewestFormatVersion;
    }

    // A table of 16384 doubles is 128 KiB; a payload that inflates beyond this is damaged or hostile.
    static constexpr size_t kMaxPayloadBytes = 16 * 1024 * 1024;

    // The complete file contents for the curve (exactly kTableSize finite values) and the artist name.
    static SerializeResult serializeV5(const std::vector<double>& curve, const juce::String& artist);

    // Reads the curve from a tree read out of a preset file (format versions 3, 4 and 5), resampled to kTableSize.
    static DeserializeResult deserializeV3FromTree(const juce::ValueTree& tree);
};
} // namespace Service
