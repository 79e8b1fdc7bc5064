// Finds the samples a measurement must not use: NaN and infinite values, and glitches (single samples far outside the
// rest of their signal, such as a click of 1e30 from a broken converter or plug-in). The tool refuses a recording that
// holds any; the plug-in leaves the pairs that touch one out of its fit and says how many.
#pragma once

#include <cstddef>
#include <limits>
#include <vector>

namespace Service
{

struct SampleScreen
{
    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

    std::size_t nonFinite = 0;
    std::size_t firstNonFinite = kNone; // index of the first NaN or infinite sample
    std::size_t glitches = 0;
    std::size_t firstGlitch = kNone;    // index of the first finite sample above glitchThreshold in magnitude
    double glitchThreshold = 0.0;       // magnitudes above this are glitches

    bool sound() const { return nonFinite == 0 && glitches == 0; }
    std::size_t bad() const { return nonFinite + glitches; }
};

class SampleScreening
{
public:
    // A sample is a glitch when its magnitude exceeds this many times the 99.9th percentile of the signal's finite
    // magnitudes: no converter, saturator or gain stage moves one sample in a thousand that far from the rest.
    static constexpr double kGlitchFactor = 100.0;
    static constexpr double kReferenceQuantile = 0.999;
    // The percentile is taken as at least this, so that a recording of near silence does not turn every sound into a
    // glitch (the threshold is then 1e-4, -80 dBFS).
    static constexpr double kQuietestReference = 1.0e-6;

    static SampleScreen screen(const float* samples, std::size_t count);
    static SampleScreen screen(const double* samples, std::size_t count);
    static SampleScreen screen(const std::vector<double>& samples) { return screen(samples.data(), samples.size()); }
    static SampleScreen screen(const std::vector<float>& samples) { return screen(samples.data(), samples.size()); }

    // True for a sample the screen counted as non-finite or a glitch.
    static bool isBad(double sample, const SampleScreen& screen);

    // Sets every NaN, infinite or glitch sample to zero, so that an analysis that needs the time axis intact (a latency
    // estimate) can still run; returns how many were set.
    static std::size_t silenceBad(std::vector<double>& samples);

    // Marks (sets to true) every index of `bad` that lies within `reach` samples of a bad sample of `samples`;
    // bad.size() must equal count.
    static void markBad(const double* samples, std::size_t count, const SampleScreen& screen, std::size_t reach,
                        std::vector<bool>& bad);
};

} // namespace Service
