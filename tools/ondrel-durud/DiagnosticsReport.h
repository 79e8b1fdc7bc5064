// The capture diagnostics as the tool presents them: one line per diagnostic after a measurement, and the JSON
// report written by --report.
#pragma once

#include "estimation/CaptureDiagnostics.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace ondrel_cli
{
class DiagnosticsReport
{
public:
    // "Latency: ...", "Coverage: ...", "Memory: ...", "Residual: ...", "Harmonics: ...", then one "Verdict: ..." line
    // per verdict, or one saying that the capture looks sound.
    static juce::StringArray lines(const Service::CaptureDiagnosis& diagnosis);

    // The JSON object with the keys latency, coverage, memory, residual, harmonics and verdicts, and band
    // (max_half_width, mean_half_width over the points where it is known) when the curve has a confidence band.
    static juce::String json(const Service::CaptureDiagnosis& diagnosis, const std::vector<double>& band = {});

    // "H2 -80.1 dB, H3 ..., THD 1.23 %"
    static juce::String harmonicsText(const Service::CaptureDiagnosis::Harmonics& harmonics);
};
} // namespace ondrel_cli
