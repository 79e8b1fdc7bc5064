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
    std::int64_t firstSample = 0; // the file position of x[0] and y[0]
    juce::String xFileName;       // the files X and Y were read from, as messages name them
    juce::String yFileName;
    // Which channels were read, when a file holds more than were used ("Read X from channel 1 of dry.wav (of 2)");
    // empty otherwise.
    juce::String channelsRead;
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

    // Refuses a recording that holds NaN or infinite samples, or glitches (Service::SampleScreening), in what was
    // read of X or Y: one line naming the file, the count and the first position in seconds from the file's start;
    // an empty string when both are sound.
    static juce::String screen(const Recording& recording);
};
} // namespace ondrel_cli
