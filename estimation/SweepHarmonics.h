// The harmonic responses of the marker sweep: H2 to H5 of the device's output at a few fundamental frequencies, read
// by demodulating the wet signal at exactly k times the synchronised sweep's phase, next to the harmonics that a
// static curve would give at the sweep's level. A static device gives the same harmonics at every frequency.
#pragma once

#include "estimation/TestSignal.h"

#include <array>
#include <functional>
#include <vector>

namespace Service
{
struct SweepHarmonicBand
{
    double frequency = 0.0;                // of the fundamental, Hz
    std::array<double, 4> measuredDb {};  // H2..H5 relative to the fundamental; NaN above 0.45 of the sample rate
    std::array<double, 4> predictedDb {}; // what the static curve gives at the sweep's level
};

class SweepHarmonics
{
public:
    static constexpr std::array<double, 8> kBands { 50.0, 100.0, 200.0, 400.0, 800.0, 1600.0, 3200.0, 6400.0 };
    static constexpr double kCycles = 16.0;      // window length, in periods of the band's fundamental
    static constexpr double kFloorDb = -120.0;   // levels below this are reported as this

    // wet: the recording of the device's output; markerStart: the recording index of the marker's first sample in
    // the dry signal; latency: samples the wet signal is late; curve(x): the static curve on the recording's scale
    // (input and output in the recording's units), amplitude: the marker's peak in the dry recording.
    static std::vector<SweepHarmonicBand> analyse(const std::vector<float>& wet, const TestSignal::Layout& layout,
                                                  long long markerStart, double latency,
                                                  const std::function<double(double)>& curve, double amplitude);
};
} // namespace Service
