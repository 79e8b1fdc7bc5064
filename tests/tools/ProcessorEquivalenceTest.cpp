// The curve the tool measures from files must be the curve the plug-in freezes from the same samples: the same
// file bytes, hence the same table, bit for bit.
#include "ToolTestSupport.h"

#include "processor/ParameterIds.h"
#include "processor/PluginAudioProcessor.h"
#include "support/MessagePump.h"

#include "presets/PresetSerializationService.h"
#include "presets/ValueTreeReader.h"

#include <gtest/gtest.h>

namespace
{
// One setting of both plug-in and tool; the same fields drive the processor's parameters and the
// command line.
struct Case
{
    const char* name;
    const char* algorithm; // "ODR" or "Mean"
    // captureChoice is also the plain value of the capture-length parameter and the index into
    // captureNames in the test body, so 0 to 3 give 16k to 128k.
    int captureChoice;     // index into kCaptureLengths
    float latencyX;
    float latencyY;
    int smoothing;
    int recordedSamples; // more than the history holds, or fewer (the snapshot is then zero-padded at the front)
    // When true, X and Y go into one stereo file (X in channel 0, Y in channel 1); otherwise each
    // goes into its own mono file.
    bool stereoFile;
    tool_test::Format format;
};

// Converts a plain value to the parameter's 0 to 1 range with the parameter's own mapping, then
// sets it as a host would, so choice indices and latencies land exactly.
void setPlain(PluginAudioProcessor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.parameters.getParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(plainValue));
}

// What the plug-in stores after recording the samples through its audio callback (X on the sidechain, Y on the
// main input, stereo buses, float buffers) and freezing.
std::vector<double> processorCurve(const Case& c, const std::vector<float>& x, const std::vector<float>& y)
{
    // The processor gets two stereo input buses (main first, then sidechain) and one stereo
    // output. In the four-channel buffer, channels 0 and 1 are therefore the main input and
    // channels 2 and 3 the sidechain.
    PluginAudioProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(juce::AudioChannelSet::stereo());
    layout.inputBuses.add(juce::AudioChannelSet::stereo());
    layout.outputBuses.add(juce::AudioChannelSet::stereo());
    EXPECT_TRUE(processor.setBusesLayout(layout));
    // 480 samples, or 10 ms at 48 kHz, per processBlock call.
    constexpr int kBlock = 480;
    processor.prepareToPlay(48000.0, kBlock);

    // "ODR" is choice 0 and any other algorithm name is choice 1.
    setPlain(processor, ParameterIds::captureAlgorithm, juce::String(c.algorithm) == "ODR" ? 0.0f : 1.0f);
    setPlain(processor, ParameterIds::captureLength, static_cast<float>(c.captureChoice));
    setPlain(processor, ParameterIds::latencyX, c.latencyX);
    setPlain(processor, ParameterIds::latencyY, c.latencyY);
    setPlain(processor, ParameterIds::smoothing, static_cast<float>(c.smoothing));

    juce::AudioBuffer<float> buffer(4, kBlock);
    juce::MidiBuffer midi;
    // Feeds the whole recording in blocks. The last block may be shorter, and setSize with
    // avoidReallocating keeps the buffer's memory while shrinking it.
    for (size_t start = 0; start < x.size(); start += kBlock)
    {
        const int n = static_cast<int>(std::min<size_t>(kBlock, x.size() - start));
        buffer.setSize(4, n, false, false, true);
        for (int i = 0; i < n; ++i)
        {
            buffer.setSample(0, i, y[start + static_cast<size_t>(i)]);
            // Channels 1 and 3 carry -y and a constant 0.25, which would change the curve if the
            // processor read them.
            buffer.setSample(1, i, -y[start + static_cast<size_t>(i)]); // only channel 0 of each bus is recorded
            buffer.setSample(2, i, x[start + static_cast<size_t>(i)]);
            buffer.setSample(3, i, 0.25f);
        }
        processor.processBlock(buffer, midi);
    }

    // Freezing starts a refit that finishes off the audio thread; messages are pumped for up to
    // 120 s until it ends, and only then is the table read.
    processor.writeBuffersToTransferFunction();
    EXPECT_TRUE(processor.isRefitRunning());
    EXPECT_TRUE(pumpMessagesUntil([&] { return ! processor.isRefitRunning(); }, std::chrono::seconds(120)));
    EXPECT_TRUE(processor.hasRawBins);

    std::vector<double> curve;
    // The table's entries are atomics, read one at a time into a plain vector.
    for (auto& value : processor.transferFunction.values)
        curve.push_back(value.load());
    return curve;
}

class ProcessorEquivalenceTest : public ::testing::TestWithParam<Case>
{
};
} // namespace

TEST_P(ProcessorEquivalenceTest, ToolCurveEqualsTheFrozenCurveBitForBit)
{
    const auto& c = GetParam();
    test_support::ScratchFolder scratch;

    // A drifting, asymmetric device with a little hum, so that alignment errors would change the curve.
    std::vector<float> x(static_cast<size_t>(c.recordedSamples)), y(x.size());
    for (size_t n = 0; n < x.size(); ++n)
    {
        const double t = static_cast<double>(n);
        // A sine with a period of 301.7 samples and peak 0.95, whose amplitude drifts slowly
        // between 0.6 and 1.0 times that.
        const double input = 0.95 * std::sin(2.0 * M_PI * t / 301.7) * (0.8 + 0.2 * std::sin(t / 9000.0));
        // The same expression evaluated 5.6 samples earlier, so Y lags X by a fractional 5.6
        // samples.
        const double delayed = 0.95 * std::sin(2.0 * M_PI * (t - 5.6) / 301.7) * (0.8 + 0.2 * std::sin((t - 5.6) / 9000.0));
        x[n] = tool_test::quantise24(input);
        // The offsets +0.2 inside tanh and -0.1 outside make the curve asymmetric; the 0.001 sine
        // adds the hum.
        y[n] = tool_test::quantise24(std::tanh(1.7 * delayed + 0.2) - 0.1 + 0.001 * std::sin(t / 37.0));
    }

    const auto extension = c.format == tool_test::Format::Flac24 ? ".flac" : ".wav";
    std::vector<std::string> args { "measure" };
    if (c.stereoFile)
    {
        ASSERT_TRUE(tool_test::writeAudio(scratch.get().getChildFile(juce::String("xy") + extension), { x, y }, 48000.0, c.format));
        args.push_back(std::string("xy") + extension);
    }
    else
    {
        ASSERT_TRUE(tool_test::writeAudio(scratch.get().getChildFile(juce::String("dry") + extension), { x }, 48000.0, c.format));
        ASSERT_TRUE(tool_test::writeAudio(scratch.get().getChildFile(juce::String("wet") + extension), { y }, 48000.0, c.format));
        args.push_back(std::string("dry") + extension);
        args.push_back(std::string("wet") + extension);
    }
    const char* captureNames[] = { "16k", "32k", "64k", "128k" };
    // latency-x is passed in "=" form and latency-y as a separate argument, so both syntaxes are
    // exercised; juce::String(float, 3) gives, for example, "12.345".
    args.insert(args.end(), { std::string("--algorithm=") + c.algorithm, std::string("--capture=") + captureNames[c.captureChoice],
                              "--latency-x=" + juce::String(c.latencyX, 3).toStdString(),
                              "--latency-y", juce::String(c.latencyY, 3).toStdString(),
                              "--smoothing=" + std::to_string(c.smoothing), "--artist=Test Bench", "-o", "curve.tfunc",
                              "--csv=curve.csv" });

    const auto result = tool_test::run(args, scratch.get());
    ASSERT_EQ(result.status, 0) << result.err;

    // A host plays the files as their decoder delivers them: 32-bit float WAV is exact, an integer FLAC close.
    const auto xDecoded = tool_test::readAudio(scratch.get().getChildFile(args[1]))[0];
    // Y comes from channel 1 of the stereo file, or from channel 0 of the separate wet file.
    const auto decodedY = tool_test::readAudio(scratch.get().getChildFile(c.stereoFile ? args[1] : args[2]));
    const auto yDecoded = decodedY[c.stereoFile ? 1 : 0];
    ASSERT_EQ(xDecoded.size(), x.size());
    for (size_t n = 0; n < x.size(); n += 997)
    {
        ASSERT_NEAR(xDecoded[n], x[n], 1e-6);
        ASSERT_NEAR(yDecoded[n], y[n], 1e-6);
    }

    const auto expected = processorCurve(c, xDecoded, yDecoded);
    ASSERT_EQ(expected.size(), 16384u);

    juce::MemoryBlock written;
    ASSERT_TRUE(scratch.get().getChildFile("curve.tfunc").loadFileAsData(written));
    const auto tree = Service::readValueTreeSafely(written.getData(), written.getSize());
    const auto read = Service::PresetSerializationService::deserializeV3FromTree(tree);
    ASSERT_TRUE(read.success) << read.errorMessage;

    int differing = 0;
    for (size_t i = 0; i < expected.size(); ++i)
        differing += static_cast<float>(expected[i]) != static_cast<float>(read.table[i]) ? 1 : 0;
    EXPECT_EQ(differing, 0) << "table values differing from the frozen curve";
    // A stronger check than the table: the tool's file must equal, byte for byte, what serializeV5
    // produces from the processor's curve with the same artist.
    EXPECT_TRUE(written == Service::PresetSerializationService::serializeV5(expected, "Test Bench").bytes);

    // The CSV carries the same points as the preset.
    juce::StringArray lines;
    // trimEnd drops the final newline, so the count is the header plus 16384 rows.
    lines.addLines(scratch.get().getChildFile("curve.csv").loadFileAsString().trimEnd());
    ASSERT_EQ(lines.size(), 16385);
    EXPECT_EQ(lines[0], "input,output");
    for (int i : { 0, 1, 8191, 12000, 16383 })
    {
        const auto fields = juce::StringArray::fromTokens(lines[i + 1], ",", "");
        // The input column is the bin's position on [-1, 1]; for example, bin 8191 gives 16382 /
        // 16383 - 1 ≈ -6.10e-5.
        EXPECT_NEAR(fields[0].getDoubleValue(), i * 2.0 / 16383.0 - 1.0, 1e-9); // nine significant digits
        EXPECT_EQ(static_cast<float>(fields[1].getDoubleValue()), static_cast<float>(read.table[static_cast<size_t>(i)]));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ProcessorEquivalenceTest,
    ::testing::Values(
        Case { "MeanDefaultsTwoWavFiles", "Mean", 2, 0.0f, 0.0f, 50, 140000, false, tool_test::Format::WavFloat32 },
        Case { "OdrShortCaptureWholeLatency", "ODR", 0, 6.0f, 0.0f, 20, 40000, false, tool_test::Format::WavFloat32 },
        Case { "MeanFractionalLatenciesStereoFlac", "Mean", 1, 5.6f, 0.35f, 1, 70000, true, tool_test::Format::Flac24 },
        Case { "OdrFullHistoryFractionalYLatency", "ODR", 3, 0.0f, 12.345f, 100, 131072, true, tool_test::Format::WavFloat32 },
        Case { "MeanLongestCaptureEqualLatencies", "Mean", 3, 3.25f, 3.25f, 73, 200000, false, tool_test::Format::Flac24 }),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });
