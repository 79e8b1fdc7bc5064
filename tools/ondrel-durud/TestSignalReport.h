// A test-signal measurement as the tool presents it: the lines printed after the written files, and the --report
// JSON, which holds the reference step's capture diagnostics and a test_signal section.
#pragma once

#include "estimation/TestSignalAnalysis.h"

#include <juce_core/juce_core.h>

namespace ondrel_cli
{
class TestSignalReport
{
public:
    // The latency line, one line per step, the sweep's harmonics, then one "Verdict: ..." line per verdict.
    static juce::StringArray lines(const Service::TestSignalLocation& location, const Service::TestSignalAnalysis& analysis);

    // The diagnostics report of the reference step (as for an ordinary capture) with a "test_signal" object added.
    static juce::String json(const Service::TestSignalLocation& location, const Service::TestSignalAnalysis& analysis);

    // The reference step's diagnosis with the marker's latency as the estimate it was aligned with.
    static Service::CaptureDiagnosis referenceDiagnosis(const Service::TestSignalLocation& location,
                                                        const Service::TestSignalAnalysis& analysis);
};
} // namespace ondrel_cli
