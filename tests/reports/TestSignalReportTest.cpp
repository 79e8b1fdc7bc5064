// The test-signal report a plug-in shows in a card: the latency line and the verdicts are the tool's own words, and
// the tool prints and writes exactly what the shared report gives for the same recording.
#include "ProgramRun.h"

#include "estimation/TestSignal.h"
#include "estimation/TestSignalAnalysis.h"
#include "estimation/TestSignalLocation.h"
#include "estimation/TransferFunctionCaptureService.h"
#include "reports/TestSignalReport.h"
#include "support/TestEnvironment.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
using Service::TestSignalReport;

constexpr double kRate = 48000.0;
// The wet signal lags by this many samples, so the located latency is expected to read 3.000.
constexpr int kLatency = 3;
// The tool's defaults for measure: Adaptive, smoothing 50.
constexpr int kSmoothing = 50;

// Writes 32-bit mono WAV at kRate and returns false if the file cannot be opened or no writer is
// made. The stream passes to the writer only once the writer exists.
bool writeMono(const juce::File& file, const std::vector<float>& samples)
{
    auto stream = std::make_unique<juce::FileOutputStream>(file);
    if (! stream->openedOk())
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(stream.get(), kRate, 1, 32, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now
    const float* channels[] = { samples.data() };
    return writer->writeFromFloatArrays(channels, 1, static_cast<int>(samples.size()));
}

// The signal and an inverting soft clipper that returns it kLatency samples late.
struct Recording
{
    std::vector<float> dry, wet;
};

// wet[n] = -tanh(2 · dry[n - 3]), and the first kLatency samples stay zero. The minus sign makes
// the device invert, which the tool test expects to see in the latency line.
Recording record()
{
    Recording r;
    r.dry = Service::TestSignal::generate(Service::TestSignal::layout(kRate));
    r.wet.assign(r.dry.size(), 0.0f);
    for (size_t n = kLatency; n < r.dry.size(); ++n)
        r.wet[n] = static_cast<float>(-std::tanh(2.0 * r.dry[n - kLatency]));
    return r;
}

// Blank lines are dropped so that spacing between the tool's blocks of output does not shift the
// line-by-line comparison.
juce::StringArray nonEmptyLines(const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines(text);
    lines.removeEmptyStrings();
    return lines;
}

// Sets just the four fields the latency-line cases vary. The other fields keep their defaults.
Service::TestSignalLocation locationWith(double latency, double uncertainty, bool inverted, int order)
{
    Service::TestSignalLocation location;
    location.latency = latency;
    location.uncertainty = uncertainty;
    location.inverted = inverted;
    location.latencyOrder = order;
    return location;
}

// Worked through: -3.5 prints as 3.500 with "X late, used as latency Y"; uncertainty 0.0126 rounds
// to 0.013 at three decimals; harmonic 2 adds "(an even curve)" but harmonic 3 does not; inversion
// and harmonic clauses follow in that order.
TEST(TestSignalReportTest, LatencyLineInTheToolsWords)
{
    const struct
    {
        Service::TestSignalLocation location;
        const char* line;
    } cases[] = {
        { locationWith(12.25, 0.0126, false, 1),
          "Latency from the marker: 12.250 samples (Y late, used as latency X), uncertainty 0.013 samples" },
        { locationWith(-3.5, 0.002, true, 1),
          "Latency from the marker: 3.500 samples (X late, used as latency Y), uncertainty 0.002 samples; the device "
          "inverts" },
        { locationWith(0.0, 0.0, false, 2),
          "Latency from the marker: 0.000 samples (Y late, used as latency X), uncertainty 0.000 samples; read from the "
          "response's harmonic 2, which carries more of it than the fundamental (an even curve)" },
        { locationWith(7.0, 0.1, true, 3),
          "Latency from the marker: 7.000 samples (Y late, used as latency X), uncertainty 0.100 samples; the device "
          "inverts; read from the response's harmonic 3, which carries more of it than the fundamental" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TestSignalReport::latencyLine(c.location), c.line);
}

// Same as the tool's line, with its end marked by a full stop, then the parameter the late side
// selects: Y late sets Latency X, X late sets Latency Y, at the unsigned value.
TEST(TestSignalReportTest, AppliedLatencyLineEndsTheToolsLineThenSaysWhichParameter)
{
    const struct
    {
        Service::TestSignalLocation location;
        const char* line;
    } cases[] = {
        { locationWith(2.6, 0.0, false, 1), "Latency from the marker: 2.600 samples (Y late, used as latency X), "
                                            "uncertainty 0.000 samples. Set as Latency X = 2.600." },
        { locationWith(-3.5, 0.002, true, 1), "Latency from the marker: 3.500 samples (X late, used as latency Y), "
                                              "uncertainty 0.002 samples; the device inverts. Set as Latency Y = 3.500." },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TestSignalReport::appliedLatencyLine(c.location), c.line);
}

// One recording measured twice: in-process with the estimation library and the shared report, and by the built tool.
TEST(TestSignalReportTest, ToolPrintsAndWritesTheSharedReport)
{
    test_support::ScratchFolder scratch;
    const auto r = record();
    ASSERT_TRUE(writeMono(scratch.get().getChildFile("dry.wav"), r.dry));
    ASSERT_TRUE(writeMono(scratch.get().getChildFile("wet.wav"), r.wet));

    // The location must be complete before analysis. Analysis uses Adaptive and smoothing 50 so
    // that the in-process result matches the tool's measure with no options.
    const auto location = Service::TestSignalLocator::locate(r.dry, r.wet, kRate);
    ASSERT_TRUE(location.complete) << location.error;
    const auto analysis = Service::TestSignalAnalyser::analyse(
        location, r.dry, r.wet, Service::TransferFunctionCaptureService::kStrategyAdaptive, kSmoothing);
    ASSERT_TRUE(analysis.success) << analysis.error;

    const auto lines = TestSignalReport::lines(location, analysis);
    const auto verdicts = TestSignalReport::verdicts(analysis);
    ASSERT_FALSE(verdicts.isEmpty());
    // The 3.000 follows from kLatency and the inversion from the negation in record().
    EXPECT_EQ(lines[0], TestSignalReport::latencyLine(location));
    EXPECT_TRUE(lines[0].startsWith("Latency from the marker: 3.000 samples (Y late, used as latency X)")) << lines[0];
    EXPECT_TRUE(lines[0].contains("; the device inverts")) << lines[0];
    // The verdicts close the lines, each after "Verdict: ".
    for (int i = 0; i < verdicts.size(); ++i)
    {
        EXPECT_FALSE(verdicts[i].startsWith("Verdict"));
        EXPECT_EQ(lines[lines.size() - verdicts.size() + i], "Verdict: " + verdicts[i]);
    }

    // The same dry and wet files go to the tool, which prints its report and writes r.json in the
    // scratch folder.
    const auto run = reports_test::runProgram("measure dry.wav wet.wav --test-signal --report=r.json", scratch.get());
    ASSERT_EQ(run.status, 0) << run.err;
    // The tool's own lines first: what it measured, the files it wrote; then the report's lines, all of them.
    const auto printed = nonEmptyLines(run.out);
    // The tool prints its own lines before the report, so only the last lines.size() printed lines
    // are compared. The size check keeps that tail inside the array.
    ASSERT_GE(printed.size(), lines.size()) << run.out;
    juce::StringArray tail(printed.strings.end() - lines.size(), lines.size());
    EXPECT_EQ(tail, lines) << run.out;
    // The written JSON must match the shared report's text exactly, not just parse to the same
    // values.
    EXPECT_EQ(scratch.get().getChildFile("r.json").loadFileAsString(), TestSignalReport::json(location, analysis));
}
} // namespace
