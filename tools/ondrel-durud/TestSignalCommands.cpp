// The two commands of the test signal: writing it (signal), and measure on a recording of it.
#include "Commands.h"

#include "CurveFiles.h"
#include "CurvePicture.h"
#include "FilterModelPicture.h"
#include "TestSignalMeasurement.h"
#include "TestSignalPicture.h"

#include "reports/FilterModelReport.h"
#include "reports/TestSignalFile.h"
#include "reports/TestSignalReport.h"

#include <cmath>
#include <ostream>

namespace ondrel_cli
{
namespace
{
using Service::TestSignal;

// A latency of zero or more reads as Y late and is named as latency X, a negative one as X late
// and latency Y; the magnitude is printed apart, so 2.5 and -2.5 differ only in this text.
juce::String sideText(double latency) { return latency >= 0.0 ? "Y late, latency X" : "X late, latency Y"; }

// The report's latency line and JSON section as the marker gives them, corrected when the latency was set by hand.
void markHandLatency(const TestSignalResult& result, juce::StringArray& lines, juce::String& json)
{
    // Without a hand-set latency, the marker's own line and JSON stand unchanged.
    if (! result.latencySetByHand)
        return;
    // Only the first line starting with the marker's wording is replaced; if none matches, the
    // lines stay as they are but the JSON below is still corrected.
    for (auto& line : lines)
        if (line.startsWith("Latency from the marker"))
        {
            // A non-empty refusal means the marker gave no estimate, so markerLatency is not
            // quoted then; otherwise both values are shown, the marker's marked as unused.
            line = "Latency set by hand: " + juce::String(std::fabs(result.location.latency), 3) + " samples ("
                   + sideText(result.location.latency) + "); "
                   + (result.markerRefusal.isNotEmpty()
                          ? "the marker gave none: " + result.markerRefusal
                          : "the marker's estimate, " + juce::String(std::fabs(result.markerLatency), 3) + " samples ("
                                + sideText(result.markerLatency) + "), is not used");
            break;
        }
    // The JSON is parsed again and edited in place; without a test_signal.latency object it is
    // left exactly as the report gave it.
    auto report = juce::JSON::parse(json);
    if (auto* latency = report["test_signal"]["latency"].getDynamicObject())
    {
        latency->setProperty("set_by_hand", true);
        const bool markerGaveOne = result.markerRefusal.isEmpty();
        // Null when the marker refused, so a reader cannot mistake an unset markerLatency for an
        // estimate; a side of "x" matches sideText's latency X for values of zero or more.
        latency->setProperty("marker_samples", markerGaveOne ? juce::var(std::fabs(result.markerLatency)) : juce::var());
        latency->setProperty("marker_side", markerGaveOne ? juce::var(result.markerLatency >= 0.0 ? "x" : "y") : juce::var());
        // Written back in multi-line form with at most 6 decimals and a closing newline.
        json = juce::JSON::toString(report, false, 6) + "\n";
    }
}

// The UTF-8 bytes without a terminating zero, as the staged files store them.
juce::MemoryBlock utf8(const juce::String& text) { return juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8()); }
} // namespace

int runSignal(const SignalOptions& options, CommandContext& context)
{
    // An empty block is the encoder's only failure signal here.
    auto bytes = Service::TestSignalFile::wavBytes(options.rate, options.stepSeconds);
    if (bytes.isEmpty())
        return fail(context, "the test signal could not be encoded");
    StagedFiles files;
    files.add(options.output, std::move(bytes));
    // The file is written only at commit, and the summary is printed only after it succeeds.
    if (const auto error = files.commit(); error.isNotEmpty())
        return fail(context, error);
    const auto layout = TestSignal::layout(options.rate, options.stepSeconds);
    // The rate is printed truncated to an integer and the length as layout.total over the rate, to
    // one decimal.
    context.out << "Wrote " << options.output.getFullPathName().toStdString() << " (test signal version "
                << TestSignal::kVersion << ", " << static_cast<int>(options.rate) << " Hz, "
                << juce::String(options.stepSeconds, 1).toStdString() << " s per step, "
                << juce::String(static_cast<double>(layout.total) / options.rate, 1).toStdString() << " s)" << std::endl;
    return kExitOk;
}

// recognised is true when X was found to hold the test signal without --test-signal; it only adds
// a preamble line.
int runTestSignalMeasure(const MeasureOptions& options, CommandContext& context, bool recognised)
{
    const auto recording = TestSignalMeasurement::load(options);
    if (! recording.success)
        return fail(context, recording.error);

    // Progress goes to the error stream, keeping standard output for the summary or a report.
    ProgressLine progress(context.err, context.progressEnabled);
    const auto result = TestSignalMeasurement::measure(recording, options.settings, progress, options.filters);
    if (! result.success)
        return fail(context, "test signal: " + result.error);

    juce::StringArray preamble;
    // Said once everything has succeeded, so that a failure prints nothing but its error line.
    if (recognised)
        preamble.add("Recognised the test signal in " + options.xFile.getFileName()
                     + ": measuring it as a test signal (as with --test-signal)");
    if (recording.channelsRead.isNotEmpty())
        preamble.add(recording.channelsRead);
    const auto& l = result.location;
    // The marker start is in recording samples, the step length in the layout's rate: 96000
    // samples per step at 48000 Hz prints "2.0 s per step".
    preamble.add("Measured the test signal (version " + juce::String(TestSignal::kVersion) + ", found "
                 + juce::String(static_cast<double>(l.markerStart()) / recording.sampleRate, 3)
                 + " s into the recording, " + juce::String(static_cast<double>(l.layout.stepLength) / l.layout.rate, 1)
                 + " s per step): " + options.settings.algorithmName + ", " + juce::String(TestSignal::kCaptureLength)
                 + " samples per step, smoothing " + juce::String(options.settings.smoothing));
    return writeTestSignalResult(result, options, context, options.xFile, preamble);
}

int writeTestSignalResult(const TestSignalResult& result, const MeasureOptions& options, CommandContext& context,
                          const juce::File& fallbackName, const juce::StringArray& preamble)
{
    // The text lines and the JSON are built from the same location and analysis, then corrected
    // together for a hand-set latency.
    auto lines = Service::TestSignalReport::lines(result.location, result.analysis);
    auto report = Service::TestSignalReport::json(result.location, result.analysis);
    markHandLatency(result, lines, report);
    // With the filter model the preset is the curve between the filters; a refused model leaves the plain one.
    const bool core = result.filters && ! result.model.presetCurve.empty();
    // A filter run whose model left presetCurve empty falls back to the analysis curve, so the
    // preset is always one of the two.
    const auto& presetCurve = core ? result.model.presetCurve : result.analysis.presetCurve;
    if (result.filters)
    {
        if (result.latencyUnsure)
            lines.add(Service::FilterModelReport::latencyUnsureLine());
        lines.addArray(Service::FilterModelReport::lines(result.model));
        report = Service::FilterModelReport::addTo(report, result.model);
    }

    StagedFiles files;
    // An invalid output File means a report-only run: no preset is encoded or staged.
    if (options.output != juce::File())
    {
        auto preset = CurveFiles::presetBytes(presetCurve, options.artist);
        if (preset.isEmpty())
            return fail(context, "the estimated curve could not be stored");
        files.add(options.output, std::move(preset));
    }
    if (options.csv != juce::File())
        files.add(options.csv, utf8(CurveFiles::csvText(presetCurve)));
    // Titles the picture with the output name, or with X's name when there is no output.
    const auto named = options.output != juce::File() ? options.output : fallbackName;
    if (options.png != juce::File())
    {
        auto picture = TestSignalPicture::render(result.analysis, named.getFileName() + "  |  test signal  |  "
                                                                      + options.settings.algorithmName);
        if (result.filters)
            picture = FilterModelPicture::render(picture, result.model, result.analysis.presetCurve,
                                                 result.location.layout.rate);
        files.add(options.png, CurvePicture::pngBytes(picture));
    }
    if (options.report != juce::File())
        files.add(options.report, utf8(report));
    // Every file is staged first; a commit error returns before anything is printed.
    if (const auto error = files.commit(); error.isNotEmpty())
        return fail(context, error);
    if (options.reportToStandardOutput)
        context.dataStream() << report.toStdString() << std::flush;

    for (const auto& line : preamble)
        context.out << line.toStdString() << std::endl;
    printWritten(context, options);
    for (const auto& line : lines)
        context.out << line.toStdString() << std::endl;
    return kExitOk;
}
} // namespace ondrel_cli
