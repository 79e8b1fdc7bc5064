// Reads a tfunc preset file with the plug-in's own readers and describes it.
#pragma once

#include "estimation/CaptureDiagnostics.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace ondrel_cli
{
struct PresetReport
{
    bool success = false;
    juce::String error;
    int formatVersion = 0;
    juce::String artist;
    int storedPoints = 0;      // values in the file's base layer, before resampling to 16384
    std::vector<double> table; // the curve as the readers deliver it (16384 values)
    double minimum = 0.0;
    double maximum = 0.0;
    int direction = 0;         // +1 never falls, -1 never rises, 0 neither; a constant curve counts as +1
    int firstReversal = -1;    // index of the first point that breaks the first direction, when direction is 0
    // When monotonic: the largest step back, relative to the peak, that stayed within the tolerance; 0 when none.
    double largestIgnoredReversal = 0.0;
    // How far the output reaches below and above zero, each as a fraction of the largest output magnitude.
    double negativeReach = 0.0;
    double positiveReach = 0.0;
    Service::CaptureDiagnosis::Harmonics harmonics; // of the curve driven by a full-scale sine
};

class Inspection
{
public:
    // Preset files are tens of kilobytes; anything this large is not one and is not read.
    static constexpr juce::int64 kMaxFileBytes = 16 * 1024 * 1024;
    // A step back smaller than this share of the output peak does not break monotony. A hard limiter's fit reverses
    // by 5e-9 to 2e-5 in its flat stretches (float rounding, the smoothing's ripple beside a corner); a fold or a
    // real dip reverses by far more.
    static constexpr double kReversalTolerance = 1e-3;

    static PresetReport inspect(const juce::File& file);
    static juce::String describe(const PresetReport& report, const juce::File& file);
};
} // namespace ondrel_cli
