#include "TestSignalMeasurement.h"


#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace ondrel_cli
{
namespace
{
using Service::TestSignal;

// The test signal's lowest and highest rates: recordings outside them are not analysed (and bound the memory read).
constexpr double kLowestRate = 44100.0;
constexpr double kHighestRate = 96000.0;
// Enough of the start of X to find the marker after a few seconds of silence.
constexpr double kRecognitionSeconds = 20.0;

int samplesFor(double seconds, double rate) { return static_cast<int>(std::ceil(seconds * rate)); }

Recording loadFirst(const MeasureOptions& options, int maxSamples)
{
    return options.yFile == juce::File()
               ? AudioInput::loadStereo(options.xFile, maxSamples, AudioInput::Part::First)
               : AudioInput::loadPair(options.xFile, options.yFile, maxSamples, AudioInput::Part::First);
}

double rateOf(const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
    return reader != nullptr ? reader->sampleRate : 0.0;
}

bool rateSupported(double rate) { return rate >= kLowestRate && rate <= kHighestRate; }

} // namespace

juce::MemoryBlock TestSignalMeasurement::wavBytes(double rate, double stepSeconds)
{
    const auto samples = TestSignal::generate(TestSignal::layout(rate, stepSeconds));
    juce::MemoryBlock block;
    {
        auto* stream = new juce::MemoryOutputStream(block, false);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(stream, rate, 1, 32, {}, 0));
        if (writer == nullptr)
        {
            delete stream;
            return {};
        }
        const float* channels[] = { samples.data() };
        if (! writer->writeFromFloatArrays(channels, 1, static_cast<int>(samples.size())))
            return {};
    }
    return block;
}

Recording TestSignalMeasurement::load(const MeasureOptions& options)
{
    const double rate = rateOf(options.xFile);
    if (rate > 0.0 && ! rateSupported(rate))
    {
        Recording refused;
        refused.error = "the test signal is analysed at 44100 to 96000 Hz; X is at " + juce::String(rate) + " Hz";
        return refused;
    }
    return loadFirst(options, samplesFor(kMaxTestSignalSeconds, rate > 0.0 ? rate : kHighestRate));
}

bool TestSignalMeasurement::recognise(const MeasureOptions& options)
{
    const double rate = rateOf(options.xFile);
    if (! rateSupported(rate))
        return false;
    const auto start = loadFirst(options, samplesFor(kRecognitionSeconds, rate));
    return start.success && Service::TestSignalLocator::holdsMarker(start.x, rate);
}

TestSignalResult TestSignalMeasurement::measure(const Recording& recording, const EstimationSettings& settings,
                                                ProgressLine& progress)
{
    TestSignalResult result;
    result.location = Service::TestSignalLocator::locate(recording.x, recording.y, recording.sampleRate);
    if (! result.location.complete)
    {
        result.error = result.location.error;
        return result;
    }
    progress.run("Analysing the test signal (" + juce::String(TestSignal::kSteps.size()) + " steps)...", [&] {
        result.analysis = Service::TestSignalAnalyser::analyse(result.location, recording.x, recording.y,
                                                               settings.strategyCode, settings.smoothing);
    });
    if (! result.analysis.success)
    {
        result.error = result.analysis.error;
        return result;
    }
    result.success = true;
    return result;
}
} // namespace ondrel_cli
