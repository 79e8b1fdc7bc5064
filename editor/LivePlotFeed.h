// Turns the recorded history into what the live plot shows: the newest aligned X-Y pairs, or a time window that starts
// at the newest rising zero crossing of X, with the display gains applied and clamped to -1..1.
// Its buffers are kept between ticks, so a tick allocates nothing once they have grown.
#pragma once

#include "processor/StereoHistoryBuffer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

class LivePlotFeed
{
public:
    static constexpr int kLivePoints = 2048;
    static constexpr int kFallbackTimeWindow = 500;

    struct Settings
    {
        double latencyX = 0.0;
        double latencyY = 0.0;
        double gainX = 1.0;
        double gainY = 1.0;
        bool timeMode = false;
        int timeWindow = kFallbackTimeWindow; // samples
    };

    // The parameters as the plot reads them; a missing parameter gives latency 0, gain 1, "tfunc" mode and 500.
    static Settings readSettings(juce::AudioProcessorValueTreeState& parameters);

    // 10^(dB / 20); -100 dB or less is silence.
    static double gainFromDecibels(double decibels);

    // The newest kLivePoints aligned pairs, oldest first.
    const std::vector<juce::Point<double>>& pointsFrom(const StereoHistoryBuffer& history, const Settings& settings);

    // The triggered time window of X and Y, as floats.
    void timeWindowFrom(const StereoHistoryBuffer& history, const Settings& settings);
    const std::vector<float>& getTimeX() const noexcept { return timeX; }
    const std::vector<float>& getTimeY() const noexcept { return timeY; }

private:
    // A signal delayed by `offset` samples against the newest `count` recorded ones: whole samples by index, the
    // fraction by linear interpolation with the later neighbour (held at the newest sample).
    struct AlignedReader
    {
        const std::vector<double>* values;
        int count;
        int whole;
        double fraction;

        double at(int position) const noexcept;
    };

    void fetchNewest(const StereoHistoryBuffer& history, int count);
    AlignedReader reader(const std::vector<double>& values, double offset) const noexcept;

    std::vector<double> historyX, historyY;
    int fetched = 0;
    std::vector<juce::Point<double>> points;
    std::vector<float> timeX, timeY;
};
