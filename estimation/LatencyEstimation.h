// Finds how many samples the device's output lags its input (or the other way round), to sub-sample precision,
// from a capture of both: the value for the latency parameters that aligns the pairs. Plain C++, any thread.
#pragma once

#include <vector>

namespace Service
{
struct LatencyEstimate
{
    bool found = false;          // false: no usable correlation (silence, too short, non-finite data)
    double latencyX = 0.0;       // samples the X signal must be delayed (0..512); 0 when Y is the early one
    double latencyY = 0.0;       // samples the Y signal must be delayed (0..512); 0 when X is the early one
    bool inverted = false;       // the device inverts: the best match is anti-phase and the straight-line fit of Y on X at that lag has a negative slope
    bool periodic = false;       // the signal repeats: the latency is only known modulo periodSamples; the shortest lag was taken
    double periodSamples = 0.0;  // the repetition period in samples when periodic, else 0
    double score = 0.0;          // |normalised correlation| at the chosen lag, 0..1
};

class LatencyEstimation
{
public:
    static constexpr int kMaxLag = 512;
    // x: the device's input (sidechain), y: its output (main input), equal length, oldest first.
    // Searches lags up to maxLag (clamped to 0..kMaxLag) on either side. A signal that also repeats inverted after
    // half its period (a sine, a triangle) cannot tell an inverting device from one half a period later: then the
    // non-inverted reading is taken.
    static LatencyEstimate estimate(const std::vector<double>& x, const std::vector<double>& y, int maxLag = kMaxLag);
};
} // namespace Service
