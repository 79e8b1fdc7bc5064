#include "TestSignalMeasurement.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <memory>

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

// The locator's own rule for where the marker begins: the first sample above this share of the signal's peak.
constexpr double kOnsetShare = 0.05;
// How much of X a pass reads at a time while looking for its first sound.
constexpr int kScanBlock = 1 << 16;
// Read before the first sound when looking for the marker there: the silence the locator searches back into.
constexpr double kLeadSeconds = 0.25;

// The first sample of channel 0 above kOnsetShare of the whole channel's peak, read in blocks (any file length in
// bounded memory); -1 when the channel is silent or unreadable.
std::int64_t firstSound(const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
    if (reader == nullptr)
        return -1;
    juce::AudioBuffer<float> block(static_cast<int>(reader->numChannels), kScanBlock);
    const auto scan = [&](auto&& visit) {
        for (std::int64_t at = 0; at < reader->lengthInSamples; at += kScanBlock)
        {
            const auto count = static_cast<int>(juce::jmin<std::int64_t>(kScanBlock, reader->lengthInSamples - at));
            if (! reader->read(&block, 0, count, at, true, false))
                return false;
            for (int i = 0; i < count; ++i)
                if (visit(at + i, std::fabs(block.getSample(0, i))))
                    return true;
        }
        return false;
    };
    float peak = 0.0f;
    scan([&](std::int64_t, float magnitude) { return (peak = std::max(peak, magnitude)), false; });
    std::int64_t onset = -1;
    if (peak > 0.0f)
        scan([&](std::int64_t at, float magnitude) { return magnitude > kOnsetShare * peak ? (onset = at), true : false; });
    return onset;
}

std::vector<float> readX(const juce::File& file, std::int64_t from, int count)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
    if (reader == nullptr)
        return {};
    count = static_cast<int>(juce::jmax<std::int64_t>(0, juce::jmin<std::int64_t>(count, reader->lengthInSamples - from)));
    juce::AudioBuffer<float> buffer(static_cast<int>(reader->numChannels), juce::jmax(1, count));
    if (count == 0 || ! reader->read(&buffer, 0, count, from, true, false))
        return {};
    return std::vector<float>(buffer.getReadPointer(0), buffer.getReadPointer(0) + count);
}

juce::String seconds(std::int64_t samples, double rate, int decimals = 3)
{
    return juce::String(static_cast<double>(samples) / rate, decimals) + " s";
}

} // namespace

Recording TestSignalMeasurement::load(const MeasureOptions& options)
{
    const double rate = rateOf(options.xFile);
    if (rate > 0.0 && ! rateSupported(rate))
    {
        Recording refused;
        refused.error = "the test signal is analysed at 44100 to 96000 Hz; X is at " + juce::String(rate) + " Hz";
        return refused;
    }
    auto recording = loadFirst(options, samplesFor(kMaxTestSignalSeconds, rate > 0.0 ? rate : kHighestRate));
    if (recording.success)
        if (auto error = AudioInput::screen(recording); error.isNotEmpty())
            return (recording.success = false), (recording.error = error), recording;
    return recording;
}

TestSignalRecognition TestSignalMeasurement::recognise(const MeasureOptions& options)
{
    const auto name = options.xFile.getFileName();
    const double rate = rateOf(options.xFile);
    if (! rateSupported(rate))
        return { false, false, name + " is at " + juce::String(rate) + " Hz, not the test signal's 44100 to 96000 Hz" };
    const auto start = loadFirst(options, samplesFor(kRecognitionSeconds, rate));
    if (start.success && Service::TestSignalLocator::holdsMarker(start.x, rate))
        return { true, false, {} };

    const auto onset = firstSound(options.xFile);
    if (onset < 0)
        return { false, false, name + " is silent" };
    const TestSignalRecognition notMarker { false, false,
                                            name + "'s first sound, at " + seconds(onset, rate)
                                                + ", is not the test signal's marker (the opening sweep)" };
    const auto lead = static_cast<std::int64_t>(kLeadSeconds * rate);
    // The marker at a first sound inside the part already searched would have been found there.
    if (onset + lead + samplesFor(kRecognitionSeconds / 2.0, rate) < static_cast<std::int64_t>(start.x.size()))
        return notMarker;
    const auto from = std::max<std::int64_t>(0, onset - lead);
    if (! Service::TestSignalLocator::holdsMarker(readX(options.xFile, from, samplesFor(kRecognitionSeconds, rate)), rate))
        return notMarker;

    // The marker is there, late: the shortest signal must end within what is read.
    const auto layout = Service::TestSignal::layout(rate);
    const auto end = onset - static_cast<std::int64_t>(layout.markerStart) + static_cast<std::int64_t>(layout.total);
    if (static_cast<double>(end) / rate > kMaxTestSignalSeconds)
        return { false, true, "the test signal in " + name + " starts at " + seconds(onset, rate, 1) + " and ends after the "
                            + juce::String(static_cast<int>(kMaxTestSignalSeconds))
                            + " s read limit (recordings are read from their start): cut the silence before it" };
    return { true, false, {} };
}

TestSignalResult TestSignalMeasurement::measure(const Recording& recording, const EstimationSettings& settings,
                                                ProgressLine& progress, bool filters)
{
    TestSignalResult result;
    result.filters = filters;
    result.location = Service::TestSignalLocator::locate(recording.x, recording.y, recording.sampleRate);
    if (filters && ! result.location.complete && result.location.stepsInPlace && ! settings.latencyGiven
        && std::isfinite(result.location.latency))
    {
        result.location.complete = true;
        result.latencyUnsure = true;
    }
    // A latency set by hand takes the place of a marker estimate that was refused (no clear peak, or a spread above a
    // sample), as the refusal itself advises: every step is there, only the marker's latency is missing.
    if (! result.location.complete && result.location.stepsInPlace && settings.latencyGiven)
    {
        result.location.complete = true;
        result.markerRefusal = result.location.error;
    }
    if (! result.location.complete)
    {
        result.error = result.location.error;
        // A file longer than what was read: the signal goes on past the read limit, not the recording's end.
        const auto& l = result.location;
        if (l.found && recording.totalLength > static_cast<std::int64_t>(recording.x.size())
            && l.offset + static_cast<long long>(l.layout.total) > static_cast<long long>(recording.x.size()))
            result.error = "the test signal starts at " + seconds(l.markerStart(), recording.sampleRate, 1)
                           + " and ends after the " + juce::String(static_cast<int>(kMaxTestSignalSeconds))
                           + " s read limit (recordings are read from their start): cut the silence before it";
        return result;
    }
    result.markerLatency = result.location.latency;
    if (settings.latencyGiven)
    {
        // As the plug-in's parameters: latency X delays X (the wet signal is late), latency Y delays Y.
        result.location.latency = settings.latencyX - settings.latencyY;
        result.latencySetByHand = true;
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
    if (filters)
    {
        progress.run("Fitting the filter model (first-order sections before and after the curve)...", [&] {
            result.model = Service::FilterModelSearch::search(result.location, recording.x, recording.y);
        });
        if (! result.model.success)
        {
            result.error = "filter model: " + result.model.error;
            return result;
        }
    }
    result.success = true;
    return result;
}
} // namespace ondrel_cli
