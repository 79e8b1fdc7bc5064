// The two commands of the test signal: writing it (signal), and measure on a recording of it.
#include "Commands.h"

#include "CurveFiles.h"
#include "CurvePicture.h"
#include "TestSignalMeasurement.h"
#include "TestSignalPicture.h"
#include "TestSignalReport.h"

#include <ostream>

namespace ondrel_cli
{
namespace
{
using Service::TestSignal;

int fail(CommandContext& context, const juce::String& message)
{
    context.err << "ondrel-durud: error: " << message << std::endl;
    return kExitFailure;
}

juce::MemoryBlock utf8(const juce::String& text) { return juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8()); }
} // namespace

int runSignal(const SignalOptions& options, CommandContext& context)
{
    auto bytes = TestSignalMeasurement::wavBytes(options.rate, options.stepSeconds);
    if (bytes.isEmpty())
        return fail(context, "the test signal could not be encoded");
    StagedFiles files;
    files.add(options.output, std::move(bytes));
    if (const auto error = files.commit(); error.isNotEmpty())
        return fail(context, error);
    const auto layout = TestSignal::layout(options.rate, options.stepSeconds);
    context.out << "Wrote " << options.output.getFullPathName().toStdString() << " (test signal version "
                << TestSignal::kVersion << ", " << static_cast<int>(options.rate) << " Hz, "
                << juce::String(options.stepSeconds, 1).toStdString() << " s per step, "
                << juce::String(static_cast<double>(layout.total) / options.rate, 1).toStdString() << " s)" << std::endl;
    return kExitOk;
}

int runTestSignalMeasure(const MeasureOptions& options, CommandContext& context, bool recognised)
{
    if (recognised)
        context.out << "Recognised the test signal in " << options.xFile.getFileName().toStdString()
                    << ": measuring it as a test signal (as with --test-signal)" << std::endl;
    const auto recording = TestSignalMeasurement::load(options);
    if (! recording.success)
        return fail(context, recording.error);

    ProgressLine progress(context.err, context.progressEnabled);
    const auto result = TestSignalMeasurement::measure(recording, options.settings, progress);
    if (! result.success)
        return fail(context, "test signal: " + result.error);

    StagedFiles files;
    auto preset = CurveFiles::presetBytes(result.analysis.presetCurve, options.artist);
    if (preset.isEmpty())
        return fail(context, "the estimated curve could not be stored");
    files.add(options.output, std::move(preset));
    if (options.csv != juce::File())
        files.add(options.csv, utf8(CurveFiles::csvText(result.analysis.presetCurve)));
    if (options.png != juce::File())
        files.add(options.png, CurvePicture::pngBytes(TestSignalPicture::render(
                                   result.analysis, options.output.getFileName() + "  |  test signal  |  "
                                                        + options.settings.algorithmName)));
    if (options.report != juce::File())
        files.add(options.report, utf8(TestSignalReport::json(result.location, result.analysis)));
    if (const auto error = files.commit(); error.isNotEmpty())
        return fail(context, error);

    const auto& l = result.location;
    context.out << "Measured the test signal (version " << TestSignal::kVersion << ", found "
                << juce::String(static_cast<double>(l.markerStart()) / recording.sampleRate, 3).toStdString()
                << " s into the recording, " << juce::String(static_cast<double>(l.layout.stepLength) / l.layout.rate, 1).toStdString()
                << " s per step): " << options.settings.algorithmName.toStdString() << ", "
                << TestSignal::kCaptureLength << " samples per step, smoothing " << options.settings.smoothing << std::endl;
    for (const auto& file : { options.output, options.csv, options.png, options.report })
        if (file != juce::File())
            context.out << "Wrote " << file.getFullPathName().toStdString() << std::endl;
    for (const auto& line : TestSignalReport::lines(result.location, result.analysis))
        context.out << line.toStdString() << std::endl;
    return kExitOk;
}
} // namespace ondrel_cli
