// The test signal on the tool's side: recognising it in a recording, and measuring a recording of it (the steps
// aligned with the plug-in's own alignment, then the estimation library's analysis).
#pragma once

#include "AudioInput.h"
#include "Measurement.h"

#include "estimation/TestSignalAnalysis.h"
#include "estimation/filters/FilterModelSearch.h"

#include <juce_core/juce_core.h>

namespace ondrel_cli
{
struct TestSignalResult
{
    bool success = false;
    juce::String error;
    Service::TestSignalLocation location; // its latency is the one the steps were aligned with
    Service::TestSignalAnalysis analysis;
    bool latencySetByHand = false; // --latency-x or --latency-y replaced the marker's estimate
    double markerLatency = 0.0;    // the marker's own estimate (as TestSignalLocation::latency)
    juce::String markerRefusal;    // why the marker gave no latency, when one set by hand took its place
    bool filters = false;          // the filter model was fitted
    bool latencyUnsure = false;    // the marker's quarters disagreed; with filters the steps are aligned all the same
    Service::FilterModelResult model;
};

// Whether X holds the test signal, and when it does not, why (a clause that names the file).
struct TestSignalRecognition
{
    bool found = false;
    bool late = false; // the marker is there but the signal ends after the read limit
    juce::String reason;
};

class TestSignalMeasurement
{
public:
    // Both recordings from their start, as much as a test signal needs, screened for bad samples.
    static Recording load(const MeasureOptions& options);

    // Whether X (the first channel of a stereo file) holds the test signal's marker at its first sound, and whether
    // the signal then ends within the read limit (kMaxTestSignalSeconds from the file's start).
    static TestSignalRecognition recognise(const MeasureOptions& options);

    // The whole analysis of a loaded recording; latencies given in settings replace the marker's. With filters, the
    // filter model too, and a latency the marker's quarters disagree on (as filters make them) is used all the same.
    static TestSignalResult measure(const Recording& recording, const EstimationSettings& settings,
                                    ProgressLine& progress, bool filters = false);
};
} // namespace ondrel_cli
