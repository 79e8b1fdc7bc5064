// Finds how many samples the device's output lags its input (or the other way round), to sub-sample precision,
// from a capture of both: the value for the latency parameters that aligns the pairs. Plain C++, any thread.
#pragma once

#include <vector>

namespace Service
{
struct LatencyEstimate
{
    bool found = false;          // false: no usable correlation (silence, too short, non-finite data, or too weak)
    // No peak stands out: the correlation stays below LatencyEstimation::kWeakCorrelation at every lag, so the output
    // does not follow the input's sign (an even curve such as a rectifier, or an unrelated signal). found is false.
    bool weak = false;
    double latencyX = 0.0;       // samples the X signal must be delayed (0..512); 0 when Y is the early one
    double latencyY = 0.0;       // samples the Y signal must be delayed (0..512); 0 when X is the early one
    bool inverted = false;       // the device inverts: the best match is anti-phase and the straight-line fit of Y on X at that lag has a negative slope
    bool periodic = false;       // the signal repeats: the latency is only known modulo periodSamples; the shortest lag was taken
    double periodSamples = 0.0;  // the repetition period in samples when periodic, else 0
    double score = 0.0;          // |normalised correlation| at the chosen lag, 0..1; the strongest at any lag when weak
};

class LatencyEstimation
{
public:
    static constexpr int kMaxLag = 512;
    // A strongest correlation below this locates no latency. An even curve (y depends on |x| only) correlates 0 at
    // every lag for any input symmetric about zero, so its highest peak is wherever the noise of the estimate puts
    // it: a full-wave rectifier on 131072 samples of noise peaks at about 0.01. A device with any odd part stays far
    // above: a half-wave rectifier correlates 0.86, x^2 + 0.1 x 0.19, an output 20 dB under noise 0.1. A short
    // window raises the floor to kWeakNoiseMultiple / sqrt(window samples): the highest of 1025 lags of pure noise
    // reaches about 4 / sqrt(window) with the Hann weighting.
    static constexpr double kWeakCorrelation = 0.05;
    static constexpr double kWeakNoiseMultiple = 8.0;
    // x: the device's input (sidechain), y: its output (main input), equal length, oldest first.
    // Searches lags up to maxLag (clamped to 0..kMaxLag) on either side. A signal that also repeats inverted after
    // half its period (a sine, a triangle) cannot tell an inverting device from one half a period later: then the
    // non-inverted reading is taken.
    static LatencyEstimate estimate(const std::vector<double>& x, const std::vector<double>& y, int maxLag = kMaxLag);
};
} // namespace Service
