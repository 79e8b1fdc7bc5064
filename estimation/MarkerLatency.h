// The latency of the wet recording read from the test signal's marker sweep, from whichever harmonic order of the
// device's response carries the most of it: an even curve (a rectifier) answers the sweep at twice its phase and
// not at all at the fundamental. Plain C++, any thread.
#pragma once

#include "estimation/TestSignal.h"

#include <array>
#include <string>
#include <vector>

namespace Service
{
struct MarkerLatency
{
    bool found = false;       // false: no order of the response correlates with the marker, or it is too uncertain
    std::string error;        // why not, when not found
    double latency = 0.0;     // samples the wet recording is late (negative: the dry one is late)
    double uncertainty = 0.0; // RMS spread of the estimates from four quarters of the order's sweep, 500 Hz to rate / 4
    bool inverted = false;    // the fundamental answers anti-phase (never set from a harmonic order)
    int order = 1;            // the harmonic order read: 1 the fundamental, 2 for a full-wave rectifier
    double score = 0.0;       // normalised correlation of the wet recording with that order's sweep, 0..1
    std::array<double, 4> quarterLatencies {}; // the four estimates, lowest band first (NaN where none was found)
    std::array<double, 5> quarterEdgesHz {};   // the bands' edges, of the order's sweep
};

class MarkerLatencyReader
{
public:
    static constexpr int kHighestOrder = 5;
    // Each order's sweep is read only where it stays below this share of the sample rate.
    static constexpr double kNyquistShare = 0.4;
    // A latency whose quarters spread more than this, in samples, is not applied: the alignment it gives is
    // no better than a guess.
    static constexpr double kMaxUncertainty = 1.0;
    // The quarters that give the uncertainty split the order's sweep from where it passes this frequency: below it a
    // coupling capacitor's phase lead moves the estimate by samples (an 8 Hz high-pass by 16 samples at 40 to 90 Hz,
    // 0.16 at 400 to 900 Hz), which says nothing of the alignment at the steps' tones.
    static constexpr double kQuarterFloorHz = 500.0;
    // ... up to where it passes this share of the rate: above it a band's correlation, sampled at whole lags, keeps
    // half or less of a peak that lies half a sample between them, and a lobe a period away can win (a pure delay of
    // 37.5 samples read 39.33 from 8 to 20 kHz).
    static constexpr double kQuarterCeilingShare = 0.25;

    // dry, wet: the recording, equal lengths; markerStart: the recording index of the marker's first sample in dry.
    static MarkerLatency read(const std::vector<float>& dry, const std::vector<float>& wet,
                              const TestSignal::Layout& layout, long long markerStart);

    // Order k of the marker as a device's harmonic response to it would arrive with no latency: sin (or cos when
    // quadrature) of k times the marker's phase, faded out before k times its frequency passes kNyquistShare of the
    // rate. first: the recording index of the returned vector's first sample.
    static std::vector<double> orderSweep(const TestSignal::Layout& layout, long long markerStart, long long first,
                                          std::size_t length, int order, bool quadrature);
};
} // namespace Service
