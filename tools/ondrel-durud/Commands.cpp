/*
 * Runs the measure, inspect and demo commands and dispatches every command from the parsed command
 * line. runCommandLine handles version, help and parse errors first, then builds a routed
 * CommandContext whose out stream depends on --quiet and on a report sent to standard output, and
 * passes it to the chosen command. Each command computes its result, stages its output files in a
 * StagedFiles, commits them together and prints its lines only after the commit succeeded. Any
 * failure goes through fail, which writes one error line to err and returns the exit status.
 */
#include "Commands.h"

#include "AudioInput.h"
#include "CurveFiles.h"
#include "CurvePicture.h"
#include "DemoDevice.h"
#include "Inspection.h"
#include "Measurement.h"
#include "TestSignalMeasurement.h"

#include "OndrelVersion.h"
#include "processor/StereoHistoryBuffer.h"
#include "reports/DiagnosticsReport.h"

#include <ostream>

namespace ondrel_cli
{
// Writes to err, which runCommandLine passes on unchanged, so the error line still shows with
// --quiet.
int fail(CommandContext& context, const juce::String& message, int status)
{
    context.err << "ondrel-durud: error: " << message << std::endl;
    return status;
}

namespace
{
juce::String latencyText(double samples) { return juce::String(samples, 2); }

// One line naming the algorithm, capture length, both latencies at two decimals and the smoothing,
// as printed after a measurement.
juce::String describeSettings(const EstimationSettings& s)
{
    return s.algorithmName + ", " + juce::String(s.captureLength) + " samples, latency X " + latencyText(s.latencyX)
           + ", latency Y " + latencyText(s.latencyY) + ", smoothing " + juce::String(s.smoothing);
}

// An empty target means no picture was asked for; nothing is rendered then.
void stagePicture(StagedFiles& files, const juce::File& target, const std::vector<double>& curve,
                  const PictureDetails& details)
{
    if (target != juce::File())
        files.add(target, CurvePicture::pngBytes(CurvePicture::render(curve, details)));
}

juce::String describeEstimate(const Service::LatencyEstimate& e)
{
    // Whichever latency is zero picks the wording: when latencyY is 0 the text reports latencyX as
    // Y's delay against X, otherwise latencyY as X's delay against Y.
    const bool yLate = e.latencyY == 0.0;
    juce::String text = juce::String("Estimated latency of ") + (yLate ? "Y against X: " : "X against Y: ")
                        + latencyText(yLate ? e.latencyX : e.latencyY) + " samples (correlation "
                        + juce::String(e.score, 4) + "), used as latency " + (yLate ? "X" : "Y");
    if (e.inverted)
        text << "; the device inverts";
    if (e.periodic)
        text << "; the test signal repeats every " << juce::String(e.periodSamples, 2)
             << " samples, so the latency is only known modulo that period: the shortest lag was taken";
    return text;
}

// Takes the UTF-8 bytes without a terminating zero, so the written file holds just the text.
juce::MemoryBlock utf8(const juce::String& text) { return juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8()); }

// The title names the preset, the algorithm and the capture length; the two branches show only when they differ.
PictureDetails measurementPicture(const juce::File& preset, const MeasurementResult& result)
{
    PictureDetails details;
    details.title = preset.getFileName() + "  |  " + result.settingsUsed.algorithmName + "  |  "
                    + juce::String(result.settingsUsed.captureLength) + " samples";
    details.band = result.band;
    // The rising and falling branches are copied only when memory was detected; otherwise they
    // keep their defaults and are not drawn.
    if (result.diagnosis.memory.detected)
    {
        details.rising = result.diagnosis.memory.rising;
        details.falling = result.diagnosis.memory.falling;
    }
    return details;
}
} // namespace

int runMeasure(const MeasureOptions& options, CommandContext& context)
{
    // Recognition runs on every measure; its result decides between a usage error, the test-signal
    // path and an ordinary capture measurement.
    const auto recognition = TestSignalMeasurement::recognise(options);
    if (options.testSignal && recognition.late)
        return fail(context, "test signal: " + recognition.reason);
    // A recognised test signal conflicts with options that only make sense for a capture (capture
    // settings given, or automatic latency), so this is a usage error rather than a silent switch.
    if (recognition.found && ! options.testSignal && (options.captureGiven || options.autoLatency))
        return fail(context, options.xFile.getFileName() + " holds the test signal: " + kTestSignalConflict, kExitUsage);
    // --filters needs the test signal, either forced with --test-signal or recognised in X.
    if (options.filters && ! (options.testSignal || recognition.found))
        return fail(context, "--filters fits a model to the test signal, and " + recognition.reason
                                 + ": record the device with the signal command's file",
                    kExitUsage);
    // The third argument is true when recognition, not the flag, chose this path.
    if (options.testSignal || recognition.found)
        return runTestSignalMeasure(options, context, ! options.testSignal);

    // Without a Y file, X and Y come from the two channels of one stereo file; either way at most
    // StereoHistoryBuffer::kCapacity of the newest samples are read.
    const auto recording = options.yFile == juce::File()
                               ? AudioInput::loadStereo(options.xFile, StereoHistoryBuffer::kCapacity)
                               : AudioInput::loadPair(options.xFile, options.yFile, StereoHistoryBuffer::kCapacity);
    if (! recording.success)
        return fail(context, recording.error);
    if (const auto error = AudioInput::screen(recording); error.isNotEmpty())
        return fail(context, error);

    auto settings = options.settings;
    // Checks the file's length, not what was read: a 32768-sample capture on a 20000-sample
    // recording fails with "the 32k capture needs 32768" (the k figure is integer division by
    // 1024).
    if (recording.totalLength < settings.captureLength)
        return fail(context, "too few samples: the recording has " + juce::String(recording.totalLength)
                                 + " per signal, the " + juce::String(settings.captureLength / 1024)
                                 + "k capture needs " + juce::String(settings.captureLength)
                                 + " (choose a shorter --capture)");

    const auto snapshot = Measurement::historySnapshot(recording.x, recording.y);
    // Estimated on the window before alignment, so that the report can check the latencies the capture was aligned with.
    const auto estimate = Measurement::estimateLatency(snapshot, settings.captureLength);
    if (options.autoLatency)
    {
        // A weak correlation is reported before the silence check, with its own advice, because a
        // peak that is too weak and a silent signal need different remedies.
        if (estimate.weak)
            return fail(context, "no latency found: X and Y correlate at most " + juce::String(estimate.score, 4)
                                     + " at any lag, too weak to locate a peak. The output does not follow the "
                                       "input's sign (an even curve such as a rectifier, whose output depends on |x| "
                                       "only). Set the latency by hand (--latency-x, --latency-y) or measure with the "
                                       "test signal (ondrel-durud signal), whose marker finds it from the harmonics");
        if (! estimate.found)
            return fail(context, "cannot estimate the latency: X or Y is silent in the capture window");
        // With --auto-latency the estimated latencies replace those given on the command line and
        // are the ones printed in "Measured ...".
        settings.latencyX = parameterLatency(estimate.latencyX);
        settings.latencyY = parameterLatency(estimate.latencyY);
        context.out << describeEstimate(estimate).toStdString() << std::endl;
    }
    auto latencyCheck = Service::LatencyCheckInput::of(estimate, 0.0, 0.0);
    // The loop check runs only when the estimate found a periodic signal; otherwise
    // loopBeforeAlignment keeps what LatencyCheckInput::of set.
    if (estimate.found && estimate.periodic)
        latencyCheck.loopBeforeAlignment = Measurement::showsLoop(snapshot, settings.captureLength);

    // Set after automatic latency, so the check compares the estimate with the latencies the
    // measurement actually used.
    latencyCheck.appliedX = settings.latencyX;
    latencyCheck.appliedY = settings.latencyY;
    ProgressLine progress(context.err, context.progressEnabled);
    const auto result = Measurement::measure(snapshot, settings, progress, &latencyCheck);
    if (! result.success)
        return fail(context, result.error);

    StagedFiles files;
    if (options.output != juce::File())
    {
        // An empty block means serialisation failed; this returns before any file is written.
        auto preset = CurveFiles::presetBytes(result.curve, options.artist);
        if (preset.isEmpty())
            return fail(context, "the estimated curve could not be stored");
        files.add(options.output, std::move(preset));
    }
    if (options.csv != juce::File())
        files.add(options.csv, utf8(CurveFiles::csvText(result.curve, result.band)));
    stagePicture(files, options.png, result.curve,
                 measurementPicture(options.output != juce::File() ? options.output : options.xFile, result));
    // The report is built even without --report, because it may also go to standard output.
    const auto report = Service::DiagnosticsReport::json(result.diagnosis, result.band);
    if (options.report != juce::File())
        files.add(options.report, utf8(report));
    // All files are committed before anything is printed, so a failed write prints only the error
    // line.
    if (const auto error = files.commit(); error.isNotEmpty())
        return fail(context, error);
    if (options.reportToStandardOutput)
        context.dataStream() << report.toStdString() << std::flush;

    // Explains why an unrecognised X was measured as a capture, when recognition gave a reason.
    if (recognition.reason.isNotEmpty())
        context.out << "No test signal recognised, so measured as a capture: " << recognition.reason.toStdString()
                    << std::endl;
    if (recording.channelsRead.isNotEmpty())
        context.out << recording.channelsRead.toStdString() << std::endl;
    context.out << "Measured " << describeSettings(settings).toStdString() << std::endl;
    printWritten(context, options);
    for (const auto& line : Service::DiagnosticsReport::lines(result.diagnosis))
        context.out << line.toStdString() << std::endl;
    return kExitOk;
}

// Prints the no-preset notice first, then "Wrote" for each given file in a fixed order: preset,
// CSV, picture, report.
void printWritten(CommandContext& context, const MeasureOptions& options)
{
    if (options.output == juce::File())
        context.out << "No preset written (no --output given)" << std::endl;
    for (const auto& file : { options.output, options.csv, options.png, options.report })
        if (file != juce::File())
            context.out << "Wrote " << file.getFullPathName().toStdString() << std::endl;
}

int runInspect(const InspectOptions& options, CommandContext& context)
{
    const auto report = Inspection::inspect(options.input);
    if (! report.success)
        return fail(context, report.error);

    if (options.png != juce::File())
    {
        StagedFiles files;
        // The picture's title is the inspected file's name, with no band and no branches.
        stagePicture(files, options.png, report.table, { options.input.getFileName(), {}, {} });
        if (const auto error = files.commit(); error.isNotEmpty())
            return fail(context, error);
    }
    context.out << Inspection::describe(report, options.input).toStdString();
    if (options.png != juce::File())
        context.out << "Wrote " << options.png.getFullPathName().toStdString() << std::endl;
    return kExitOk;
}

int runDemo(const DemoOptions& options, CommandContext& context)
{
    std::vector<float> x, y;
    DemoDevice::record(x, y);
    ProgressLine progress(context.err, context.progressEnabled);
    const auto result = Measurement::measure(Measurement::historySnapshot(x, y), options.settings, progress);
    if (! result.success)
        return fail(context, result.error);

    const auto preset = context.workingDirectory.getChildFile("demo.tfunc");
    const auto picture = context.workingDirectory.getChildFile("demo.png");
    StagedFiles files;
    files.add(preset, CurveFiles::presetBytes(result.curve, {}));
    stagePicture(files, picture, result.curve, measurementPicture(preset, result));
    if (const auto error = files.commit(); error.isNotEmpty())
        return fail(context, error);

    const auto error = DemoDevice::compare(result.curve);
    // Maps the worst point's index onto the input range from -1 to 1: with 4097 points, index 3072
    // gives 3072 * 2 / 4096 - 1 = 0.5.
    const double worstInput = error.worstIndex * 2.0 / static_cast<double>(result.curve.size() - 1) - 1.0;
    context.out << "Demo: a full-scale 100 Hz sine through a soft clipper, y = tanh(2x), measured with "
                << describeSettings(options.settings).toStdString() << "\n"
                << "Wrote " << preset.getFullPathName().toStdString() << "\n"
                << "Wrote " << picture.getFullPathName().toStdString() << "\n"
                << "Distance from the true curve tanh(2x)/tanh(2): max " << juce::String(error.maximum, 5).toStdString()
                << " (at input " << juce::String(worstInput, 4).toStdString() << "), RMS "
                << juce::String(error.rms, 5).toStdString() << std::endl;
    return kExitOk;
}

int runCommandLine(const std::vector<std::string>& args, CommandContext& context)
{
    const auto parsed = parseCommandLine(args, context.workingDirectory);
    // Version is checked before help and help before the parse error, so --version prints even
    // when other arguments failed to parse.
    if (parsed.showVersion)
    {
        context.out << "ondrel-durud " << ondrel::kProductVersion << std::endl;
        return kExitOk;
    }
    if (parsed.showHelp)
    {
        context.out << helpText(parsed.command).toStdString();
        return kExitOk;
    }
    if (parsed.error.isNotEmpty())
        return fail(context, parsed.error, kExitUsage);

    // With --quiet the lines go nowhere (a stream without a buffer drops what it is given); with the report on
    // standard output they go to standard error, so that standard output holds only the JSON.
    std::ostream nowhere(nullptr);
    // Only measure and capture can send the report to standard output; for the others the lines
    // stay on out.
    const bool reportOut = (parsed.command == Command::Measure || parsed.command == Command::Capture)
                           && parsed.measure.reportToStandardOutput;
    // err and the data stream are taken from the caller, so errors and the JSON report still reach
    // them when out is redirected or silenced; --quiet also turns off the progress line.
    CommandContext routed { context.workingDirectory, parsed.quiet ? nowhere : reportOut ? context.err : context.out,
                            context.err, context.progressEnabled && ! parsed.quiet, &context.dataStream() };
    switch (parsed.command)
    {
        case Command::Measure: return runMeasure(parsed.measure, routed);
        case Command::Inspect: return runInspect(parsed.inspect, routed);
        case Command::Demo: return runDemo(parsed.demo, routed);
        case Command::Signal: return runSignal(parsed.signal, routed);
        case Command::Capture: return runCapture(parsed, routed);
        case Command::None: break;
    }
    // Reached only for Command::None, and reported through the caller's context rather than the
    // routed one.
    return fail(context, "no command given", kExitUsage);
}
} // namespace ondrel_cli
