// Reads a recorded device capture (X fed to the device, Y returned by it) from WAV, AIFF or FLAC files. Only the
// newest samples the plug-in's history could hold are read, so long recordings cost no more memory than short ones.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace ondrel_cli
{
struct Recording
{
    bool success = false;
    juce::String error;
    std::vector<float> x; // the newest samples, oldest first
    std::vector<float> y;
    std::int64_t totalLength = 0; // samples per signal in the files
    double sampleRate = 0.0;
};

class AudioInput
{
public:
    // Recordings longer than this are refused: a header claiming more is damaged or the file is no single take.
    static constexpr std::int64_t kMaxLengthInSamples = std::int64_t(1) << 32;

    // X from the first channel of xFile and Y from the first channel of yFile; at most maxSamples of each.
    static Recording loadPair(const juce::File& xFile, const juce::File& yFile, int maxSamples);

    // X from the left and Y from the right channel of one stereo file.
    static Recording loadStereo(const juce::File& file, int maxSamples);

    // Which samples of a longer recording are read: the newest (a capture) or the first (a test signal).
    enum class Part
    {
        Newest,
        First
    };
    static Recording loadPair(const juce::File& xFile, const juce::File& yFile, int maxSamples, Part part);
    static Recording loadStereo(const juce::File& file, int maxSamples, Part part);
};
} // namespace ondrel_cli
