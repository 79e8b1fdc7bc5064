// Finds the test signal in a recording of it: the marker sweep in the dry signal (the recording may start anywhere
// before it), the step duration it was written with, the latency of the wet signal from the marker with its
// uncertainty, and whether every step is complete. Plain C++, any thread.
#pragma once

#include "estimation/TestSignal.h"

#include <string>
#include <vector>

namespace Service
{
struct TestSignalLocation
{
    bool found = false;      // false: no marker in the dry signal, error says why
    bool complete = false;   // false: the recording stops short or a step is not the expected tone, error says which
    std::string error;
    TestSignal::Layout layout;
    long long offset = 0;    // index in the recording of the signal's sample 0 (may be negative: lead silence cut)
    double markerScore = 0.0; // normalised correlation of the dry recording with the marker, 0..1
    // The delay of the wet signal against the dry one (negative: the dry one is late), from the whole marker (or the
    // harmonic order of its response that carries the most), and the spread of the estimates from its four quarters.
    // latencyFound is false when neither the sweep nor a harmonic of it locates the wet signal, or the spread is above
    // a sample (MarkerLatencyReader): then complete is false and error says why, the rest of the location stands.
    bool latencyFound = false;
    double latency = 0.0;
    double uncertainty = 0.0;
    bool inverted = false;
    int latencyOrder = 1; // the harmonic order of the response the latency was read from (2 for a rectifier)
    double markerPeak = 0.0;       // the marker's peak in the dry recording (TestSignal::kMarkerAmplitude played as is)
    std::size_t completeSteps = 0; // steps whose analysed window lies wholly inside both recordings
    // Every step is there at its level: only the latency may be missing (complete then says whether it was found).
    bool stepsInPlace = false;

    // Index in the recording of the marker's first sample.
    long long markerStart() const { return offset + static_cast<long long>(layout.markerStart); }
    // Samples of the recording at which step s's analysed window starts.
    long long windowStart(std::size_t s) const { return offset + static_cast<long long>(layout.windowStart(s)); }
};

class TestSignalLocator
{
public:
    // A normalised correlation above this with the marker is the marker (noise or a tone stay far below 0.5).
    static constexpr double kMarkerScore = 0.9;
    // How far from the dry signal's first loud sample the marker's start is looked for, in samples.
    static constexpr int kMarkerSearch = 2048;
    // A step whose peak departs further than this from the staircase's level relative to the reference step is not
    // the tone expected there.
    static constexpr double kLevelToleranceDb = 1.0;

    // dry: the signal fed to the device (X), wet: its output (Y), equal lengths, from the start of the recording.
    static TestSignalLocation locate(const std::vector<float>& dry, const std::vector<float>& wet, double rate);

    // Only the marker search on the dry signal: true when it holds the test signal's marker.
    static bool holdsMarker(const std::vector<float>& dry, double rate);
    // The marker search's best normalised correlation, 0..1: a device's output that carries the marker scores lower
    // than its input (its harmonics), yet far above noise or a tone.
    static double markerScore(const std::vector<float>& signal, double rate);
};
} // namespace Service
