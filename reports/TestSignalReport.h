// A test-signal measurement in words: the lines the tool prints after the written files (the plug-in shows the same
// latency line and verdicts), and the --report JSON, which holds the reference step's capture diagnostics and a
// test_signal section.
#pragma once

#include "estimation/TestSignalAnalysis.h"

#include <juce_core/juce_core.h>

namespace Service
{
class TestSignalReport
{
public:
    // The latency line, one line per step, the sweep's harmonics, then one "Verdict: ..." line per verdict.
    static juce::StringArray lines(const TestSignalLocation& location, const TestSignalAnalysis& analysis);

    // "Latency from the marker: ... samples (Y late, used as latency X), uncertainty ... samples", and what the
    // marker adds: an inverting device, a latency read from a harmonic.
    static juce::String latencyLine(const TestSignalLocation& location);

    // The latency line as the plug-in applies it: "...uncertainty ... samples. Set as Latency X = 2.600."
    static juce::String appliedLatencyLine(const TestSignalLocation& location);

    // The verdicts, each as lines() prints it after "Verdict: " (the prefix is not part of the text).
    static juce::StringArray verdicts(const TestSignalAnalysis& analysis);

    // The diagnostics report of the reference step (as for an ordinary capture) with a "test_signal" object added.
    static juce::String json(const TestSignalLocation& location, const TestSignalAnalysis& analysis);

    // The reference step's diagnosis with the marker's latency as the estimate it was aligned with.
    static CaptureDiagnosis referenceDiagnosis(const TestSignalLocation& location, const TestSignalAnalysis& analysis);
};
} // namespace Service
