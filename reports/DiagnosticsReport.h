// The capture diagnostics in words: one line per diagnostic as the tool prints them after a measurement, and the
// JSON report written by --report.
#pragma once

#include "estimation/CaptureDiagnostics.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace Service
{
class DiagnosticsReport
{
public:
    // "Latency: ...", "Coverage: ...", "Memory: ...", "Residual: ...", "Harmonics: ...", then one "Verdict: ..." line
    // per verdict, or one saying that the capture looks sound.
    static juce::StringArray lines(const CaptureDiagnosis& diagnosis);

    // The JSON object with the keys latency, coverage, memory, residual, harmonics and verdicts, and band
    // (max_half_width, mean_half_width over the points where it is known) when the curve has a confidence band.
    static juce::String json(const CaptureDiagnosis& diagnosis, const std::vector<double>& band = {});

    // "H2 -80.1 dB, H3 ..., THD 1.23 %"
    static juce::String harmonicsText(const CaptureDiagnosis::Harmonics& harmonics);
};
} // namespace Service
