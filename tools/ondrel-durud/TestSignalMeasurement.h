// The test signal on the tool's side: writing it as a WAV file, recognising it in a recording, and measuring a
// recording of it (the steps aligned with the plug-in's own alignment, then the estimation library's analysis).
#pragma once

#include "AudioInput.h"
#include "Measurement.h"

#include "estimation/TestSignalAnalysis.h"

#include <juce_core/juce_core.h>

namespace ondrel_cli
{
struct TestSignalResult
{
    bool success = false;
    juce::String error;
    Service::TestSignalLocation location;
    Service::TestSignalAnalysis analysis;
};

class TestSignalMeasurement
{
public:
    // The signal as a 32-bit float mono WAV file's bytes.
    static juce::MemoryBlock wavBytes(double rate, double stepSeconds);

    // Both recordings from their start, as much as a test signal needs.
    static Recording load(const MeasureOptions& options);

    // Whether X (the first channel of a stereo file) holds the test signal's marker; reads only its start.
    static bool recognise(const MeasureOptions& options);

    // The whole analysis of a loaded recording.
    static TestSignalResult measure(const Recording& recording, const EstimationSettings& settings,
                                    ProgressLine& progress);
};
} // namespace ondrel_cli
