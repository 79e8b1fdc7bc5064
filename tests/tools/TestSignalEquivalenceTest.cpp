// One recording of the test signal, two answers that must be one: the built tool measuring the files, and the plug-in
// hearing the same samples through its audio callback while its follower ticks. The same verdicts, the same latency,
// the same curve at every point of the preset and the same report, for devices of several kinds.
#include "ToolTestSupport.h"

#include "processor/ParameterIds.h"
#include "processor/TestSignalFollower.h"
#include "support/TestSignalPlayback.h"

#include "estimation/SincDelay.h"
#include "estimation/TestSignal.h"
#include "estimation/TransferFunctionCaptureService.h"
#include "presets/PresetSerializationService.h"
#include "presets/ValueTreeReader.h"
#include "reports/TestSignalReport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <random>

namespace
{
using Service::TestSignal;
using test_signal_playback::Recording;

constexpr double kLatency = 2.37;       // samples the device's output lags its input
constexpr double kTrailSeconds = 1.0;   // the recording goes on after the signal has ended
constexpr double kLatencyAgreement = 0.001;

double tanh3(double v) { return std::tanh(3.0 * v); }

// A device: its output for the whole (delayed) input at a rate, with whatever state it keeps. Empty when it cannot run.
using Device = std::function<std::vector<float>(const std::vector<double>&, double)>;

Device memoryless(double (*curve)(double))
{
    return [curve](const std::vector<double>& in, double) {
        std::vector<float> out(in.size());
        for (std::size_t n = 0; n < in.size(); ++n)
            out[n] = static_cast<float>(curve(in[n]));
        return out;
    };
}

// An envelope with a 100 ms time constant sets a gain that falls by 3 dB as the level rises by 24 dB, before tanh(3x).
std::vector<float> compressor(const std::vector<double>& in, double rate)
{
    std::vector<float> out(in.size());
    const double coefficient = 1.0 - std::exp(-1.0 / (0.1 * rate));
    const double fullScale = 2.0 / M_PI; // mean |sin|
    double envelope = fullScale;
    for (std::size_t n = 0; n < in.size(); ++n)
    {
        envelope += coefficient * (std::fabs(in[n]) - envelope);
        out[n] = static_cast<float>(tanh3(std::pow(std::max(envelope, 1e-3) / fullScale, -3.0 / 24.0) * in[n]));
    }
    return out;
}

// A first-order low-pass at 2 kHz before tanh(3x).
std::vector<float> lowPass(const std::vector<double>& in, double rate)
{
    std::vector<float> out(in.size());
    const double a = std::exp(-2.0 * M_PI * 2000.0 / rate);
    double state = 0.0;
    for (std::size_t n = 0; n < in.size(); ++n)
    {
        state = (1.0 - a) * in[n] + a * state;
        out[n] = static_cast<float>(tanh3(state));
    }
    return out;
}

// SWH's fast overdrive (drive 2) run over the input by lv2apply: a device nobody here wrote.
std::vector<float> swhOverdrive(const std::vector<double>& in, double rate)
{
    test_support::ScratchFolder scratch;
    const auto inFile = scratch.get().getChildFile("in.wav"), outFile = scratch.get().getChildFile("out.wav");
    if (! tool_test::writeAudio(inFile, { std::vector<float>(in.begin(), in.end()) }, rate))
        return {};
    juce::ChildProcess process;
    const juce::StringArray command { "lv2apply", "-i", inFile.getFullPathName(), "-o", outFile.getFullPathName(),
                                      "-c", "drive", "2", "http://plugin.org.uk/swh-plugins/foverdrive" };
    if (! process.start(command) || ! process.waitForProcessToFinish(120000) || process.getExitCode() != 0)
        return {};
    const auto channels = tool_test::readAudio(outFile);
    return channels.size() == 1 && channels[0].size() == in.size() ? channels[0] : std::vector<float>();
}

// How the signal was recorded.
struct Take
{
    double rate = 48000.0;
    double stepSeconds = TestSignal::kDefaultStepSeconds;
    double leadSeconds = 0.0;          // recorded before the signal begins
    double noiseX = 0.0, noiseY = 0.0; // RMS of white noise on each side, throughout
};

// The recording from its start: the lead, the signal fed to the device kLatency samples late, then kTrailSeconds
// more. Empty when the device could not run.
Recording record(const Device& device, const Take& take)
{
    const auto signal = TestSignal::generate(TestSignal::layout(take.rate, take.stepSeconds));
    std::vector<float> x(static_cast<std::size_t>(take.leadSeconds * take.rate), 0.0f);
    x.insert(x.end(), signal.begin(), signal.end());
    x.resize(x.size() + static_cast<std::size_t>(kTrailSeconds * take.rate), 0.0f);

    Recording r;
    r.y = device(Service::SincDelay::read(x, 0, x.size(), kLatency), take.rate);
    if (r.y.size() != x.size())
        return {};
    r.x = std::move(x);
    std::mt19937 random(7);
    for (const auto& [side, rms] : { std::pair { &r.x, take.noiseX }, std::pair { &r.y, take.noiseY } })
    {
        if (! (rms > 0.0))
            continue;
        std::normal_distribution<double> gaussian(0.0, rms);
        for (auto& v : *side)
            v = static_cast<float>(v + gaussian(random));
    }
    return r;
}

struct Row
{
    const char* name;
    Device device;
    Take take;
    const char* kind; // the test_signal flag the device must raise in both answers: the rows are devices of each kind
    bool needsLv2 = false;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// What the plug-in answers for a recording: the samples played through a fresh processor's audio callback (stereo
// main and sidechain buses, blocks of varying size) while a follower ticks, fitted with the processor's own algorithm
// and smoothing as the editor passes them.
struct PluginAnswer
{
    std::vector<TestSignalOutcome> outcomes;
    juce::StringArray stops;
};

PluginAnswer playThroughPlugin(const Recording& r, double rate)
{
    PluginAnswer answer;
    auto processor = std::make_unique<PluginAudioProcessor>();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(juce::AudioChannelSet::stereo());
    layout.inputBuses.add(juce::AudioChannelSet::stereo());
    layout.outputBuses.add(juce::AudioChannelSet::stereo());
    EXPECT_TRUE(processor->setBusesLayout(layout));
    processor->setRateAndBufferSizeDetails(rate, 512);
    processor->prepareToPlay(rate, 512);
    processor->testSignalRecorder.open(rate);

    auto* raw = processor.get();
    TestSignalFollower follower(
        processor->testSignalRecorder, [raw] { return raw->sidechainActive.load(); }, [] { return false; },
        [raw] {
            TestSignalFollower::Settings settings;
            settings.strategyCode = Service::TransferFunctionCaptureService::strategyForChoice(
                raw->parameters.getRawParameterValue(ParameterIds::captureAlgorithm)->load());
            settings.smoothing = juce::roundToInt(raw->parameters.getRawParameterValue(ParameterIds::smoothing)->load());
            return settings;
        });
    follower.onStopped = [&answer](const juce::String& message) { answer.stops.add(message); };
    follower.onAnalysed = [&answer](const TestSignalOutcome& outcome) { answer.outcomes.push_back(outcome); };
    test_signal_playback::Player player(
        *processor, [&follower](double ms) { follower.tick(ms); }, [&follower] { return follower.isWaitingForWorker(); });
    player.play(r, 0, r.x.size());
    player.idle(500.0); // the host goes on calling with nothing new: the answer arrives
    processor.reset();
    runPendingMessages();
    return answer;
}

// The tool's options for the algorithm and smoothing a fresh plug-in starts with.
std::string defaultSettingsOptions()
{
    PluginAudioProcessor processor;
    const auto choice = juce::roundToInt(processor.parameters.getRawParameterValue(ParameterIds::captureAlgorithm)->load());
    const auto smoothing = juce::roundToInt(processor.parameters.getRawParameterValue(ParameterIds::smoothing)->load());
    const auto& algorithm = Service::TransferFunctionCaptureService::kAlgorithms[static_cast<std::size_t>(choice)];
    EXPECT_EQ(Service::TransferFunctionCaptureService::strategyForChoice(static_cast<float>(choice)), algorithm.strategyCode);
    return std::string("--algorithm=") + algorithm.name + " --smoothing=" + std::to_string(smoothing);
}

// The names of the fields (as paths) whose values differ between two parsed reports.
void differingFields(juce::var a, juce::var b, const juce::String& path, juce::StringArray& out)
{
    if (auto* objectA = a.getDynamicObject(); objectA != nullptr && b.getDynamicObject() != nullptr)
    {
        juce::StringArray names;
        for (const auto& p : objectA->getProperties())
            names.addIfNotAlreadyThere(p.name.toString());
        for (const auto& p : b.getDynamicObject()->getProperties())
            names.addIfNotAlreadyThere(p.name.toString());
        for (const auto& name : names)
            differingFields(a[juce::Identifier(name)], b[juce::Identifier(name)], path + "." + name, out);
        return;
    }
    if (a.isArray() && b.isArray() && a.size() == b.size())
    {
        for (int i = 0; i < a.size(); ++i)
            differingFields(a[i], b[i], path + "[" + juce::String(i) + "]", out);
        return;
    }
    if (juce::JSON::toString(a, true) != juce::JSON::toString(b, true))
        out.add(path + ": " + juce::JSON::toString(a, true) + " vs " + juce::JSON::toString(b, true));
}

class TestSignalEquivalenceTest : public ::testing::TestWithParam<Row>
{
};
} // namespace

TEST_P(TestSignalEquivalenceTest, PluginAnswersAsTheToolOnTheSameRecording)
{
    const auto& row = GetParam();
    const auto r = record(row.device, row.take);
    if (row.needsLv2 && r.x.empty())
        GTEST_SKIP() << "lv2apply or SWH's fast overdrive did not run";
    ASSERT_FALSE(r.x.empty());

    // The tool, as a user runs it on the recorded files.
    test_support::ScratchFolder scratch;
    ASSERT_TRUE(tool_test::writeAudio(scratch.get().getChildFile("X.wav"), { r.x }, row.take.rate));
    ASSERT_TRUE(tool_test::writeAudio(scratch.get().getChildFile("Y.wav"), { r.y }, row.take.rate));
    const auto run = tool_test::runProgram("measure --test-signal X.wav Y.wav -o c.tfunc --report=r.json "
                                               + juce::String(defaultSettingsOptions()),
                                           scratch.get());
    ASSERT_EQ(run.status, 0) << run.err;
    const auto toolJson = scratch.get().getChildFile("r.json").loadFileAsString();
    const auto toolReport = juce::JSON::parse(toolJson);
    juce::MemoryBlock presetBytes;
    ASSERT_TRUE(scratch.get().getChildFile("c.tfunc").loadFileAsData(presetBytes));
    const auto preset = Service::PresetSerializationService::deserializeV3FromTree(
        Service::readValueTreeSafely(presetBytes.getData(), presetBytes.getSize()));
    ASSERT_TRUE(preset.success) << preset.errorMessage;

    // The plug-in, hearing the same samples.
    const auto plugin = playThroughPlugin(r, row.take.rate);
    ASSERT_TRUE(plugin.stops.isEmpty()) << plugin.stops.joinIntoString("\n");
    ASSERT_EQ(plugin.outcomes.size(), 1u);
    const auto& outcome = plugin.outcomes.front();
    ASSERT_TRUE(outcome.success) << outcome.error;
    std::cout << "[ figures  ] " << row.name << ": the plug-in's analysis took " << outcome.analysisSeconds << " s"
              << std::endl;

    const auto* verdicts = toolReport["test_signal"]["verdicts"].getArray();
    ASSERT_NE(verdicts, nullptr) << toolJson;
    juce::StringArray toolVerdicts;
    for (const auto& verdict : *verdicts)
        toolVerdicts.add(verdict.toString());
    EXPECT_FALSE(toolVerdicts.isEmpty());
    EXPECT_TRUE(static_cast<bool>(toolReport["test_signal"][row.kind])) << row.kind << ": " << toolVerdicts[0];
    EXPECT_EQ(Service::TestSignalReport::verdicts(outcome.analysis), toolVerdicts);

    const auto toolLatency = static_cast<double>(toolReport["test_signal"]["latency"]["samples"]);
    EXPECT_EQ(toolReport["test_signal"]["latency"]["side"].toString(), outcome.location.latency >= 0.0 ? "x" : "y");
    EXPECT_NEAR(std::fabs(outcome.location.latency), toolLatency, kLatencyAgreement);

    ASSERT_EQ(outcome.analysis.presetCurve.size(), 16384u);
    ASSERT_EQ(preset.table.size(), 16384u);
    int differing = 0;
    for (std::size_t i = 0; i < preset.table.size(); ++i)
        differing += static_cast<float>(outcome.analysis.presetCurve[i]) != static_cast<float>(preset.table[i]) ? 1 : 0;
    EXPECT_EQ(differing, 0) << "points of the plug-in's curve that differ from the tool's preset as float32";

    const auto pluginJson = Service::TestSignalReport::json(outcome.location, outcome.analysis);
    juce::StringArray fields;
    differingFields(juce::JSON::parse(pluginJson), toolReport, "report", fields);
    EXPECT_TRUE(fields.isEmpty()) << fields.joinIntoString("\n");
    EXPECT_EQ(pluginJson, toolJson);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, TestSignalEquivalenceTest,
    ::testing::Values(
        Row { "StaticCurveFractionalLatency", memoryless(tanh3), {}, "static" },
        Row { "CompressorBeforeTheCurve", compressor, {}, "level_dependent" },
        Row { "LowPassBeforeTheCurve", lowPass, {}, "frequency_dependent" },
        Row { "DebianOverdriveThroughLv2apply", swhOverdrive, {}, "static", true },
        Row { "SilenceBeforeTheSignal", memoryless(tanh3), { 48000.0, 2.0, 3.0 }, "static" },
        // -80 dBFS on both sides throughout: below the follower's quiet, far above float rounding.
        Row { "NoiseBeforeTheSignal", memoryless(tanh3), { 48000.0, 2.0, 3.0, 1.0e-4, 1.0e-4 }, "static" },
        Row { "NoisyOutputAt96kHz", memoryless(tanh3), { 96000.0, 3.0, 1.5, 0.0, 3.0e-3 }, "static" },
        Row { "LongerStepsAt44kHz", compressor, { 44100.0, 5.0, 0.7, 2.0e-5, 1.0e-3 }, "level_dependent" }),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });
