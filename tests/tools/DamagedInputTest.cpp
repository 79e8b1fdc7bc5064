// Damaged recordings and the tool's quieter paths, run through the built program as a user runs it: a file holding
// NaN, infinite or glitch samples, or cut short, is refused with one line that names it and writes nothing; a file with
// more channels than are used says which were read; a report can be the only output; a failed write gives the
// system's reason.
#include "ToolTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kLong = 70000;                // enough for the default 64k capture
constexpr std::size_t kBadAt = 59232;      // 1.234 s at 48 kHz
constexpr int kPromised = 4 * 48000;        // 4.00 s in the header of the files cut short
constexpr int kHeld = 96000;                // 2.00 s of it left in the file

std::vector<float> tone(int samples, double gain = 0.9)
{
    std::vector<float> v(static_cast<size_t>(samples));
    for (size_t n = 0; n < v.size(); ++n)
        v[n] = static_cast<float>(gain * tool_test::multiTone(static_cast<double>(n)));
    return v;
}

std::vector<float> withSample(std::vector<float> v, std::size_t at, float value)
{
    v[at] = value;
    return v;
}

// The file's first bytes up to the sample data's start (found by its chunk name) and heldBytes of the data: what a
// copy or a recorder that stopped early leaves, with the header still promising the whole length.
void cutShort(const juce::File& file, const char* dataChunk, int bodyOffset, std::size_t heldBytes)
{
    juce::MemoryBlock bytes;
    ASSERT_TRUE(file.loadFileAsData(bytes));
    const auto text = std::string(static_cast<const char*>(bytes.getData()), std::min<std::size_t>(bytes.getSize(), 4096));
    const auto chunk = text.find(dataChunk);
    ASSERT_NE(chunk, std::string::npos);
    const auto keep = chunk + 8 + static_cast<std::size_t>(bodyOffset) + heldBytes;
    ASSERT_LT(keep, bytes.getSize());
    ASSERT_TRUE(file.replaceWithData(bytes.getData(), keep));
}

void writeInputs(const juce::File& folder)
{
    using tool_test::writeAudio;
    const auto x = tone(kLong), y = tone(kLong, 0.5);
    const auto inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    ASSERT_TRUE(writeAudio(folder.getChildFile("dry.wav"), { x }, kRate));
    ASSERT_TRUE(writeAudio(folder.getChildFile("wet.wav"), { y }, kRate));
    ASSERT_TRUE(writeAudio(folder.getChildFile("wet_inf.wav"), { withSample(y, kBadAt, inf) }, kRate));
    ASSERT_TRUE(writeAudio(folder.getChildFile("wet_nan.wav"), { withSample(withSample(y, kBadAt, nan), kBadAt + 4800, nan) }, kRate));
    ASSERT_TRUE(writeAudio(folder.getChildFile("wet_click.wav"), { withSample(y, kBadAt, 1e30f) }, kRate));
    ASSERT_TRUE(writeAudio(folder.getChildFile("dry_clicks.wav"), { withSample(withSample(x, kBadAt, -1e30f), kBadAt + 1, 1e30f) }, kRate));
    ASSERT_TRUE(writeAudio(folder.getChildFile("xy_inf.wav"), { x, withSample(y, kBadAt, -inf) }, kRate));

    // The test signal as `signal` writes it, and a copy of it as the wet recording with one bad sample.
    ASSERT_EQ(tool_test::run({ "signal", "-o", "sig.wav" }, folder).status, 0);
    const auto signal = tool_test::readAudio(folder.getChildFile("sig.wav"));
    ASSERT_EQ(signal.size(), 1u);
    ASSERT_TRUE(writeAudio(folder.getChildFile("wet_sig_inf.wav"), { withSample(signal[0], kBadAt, inf) }, kRate));

    // 4.00 s promised, 2.00 s held: WAV (32-bit float) and AIFF (16-bit, whose SSND body starts with 8 more bytes).
    ASSERT_TRUE(writeAudio(folder.getChildFile("dry_cut.wav"), { tone(kPromised) }, kRate));
    cutShort(folder.getChildFile("dry_cut.wav"), "data", 0, kHeld * 4);
    ASSERT_TRUE(writeAudio(folder.getChildFile("wet_long.wav"), { tone(kPromised, 0.5) }, kRate));
    ASSERT_TRUE(writeAudio(folder.getChildFile("dry_cut.aiff"), { tone(kPromised) }, kRate, tool_test::Format::Aiff16));
    cutShort(folder.getChildFile("dry_cut.aiff"), "SSND", 8, kHeld * 2);
    // FLAC: the first half of the file's bytes, whatever its frames; what it holds is found by decoding.
    const auto flac = folder.getChildFile("dry_cut.flac");
    ASSERT_TRUE(writeAudio(flac, { tone(kPromised) }, kRate, tool_test::Format::Flac24));
    juce::MemoryBlock flacBytes;
    ASSERT_TRUE(flac.loadFileAsData(flacBytes));
    ASSERT_TRUE(flac.replaceWithData(flacBytes.getData(), flacBytes.getSize() / 2));
}

struct Damaged
{
    const char* what;
    const char* arguments;
    int status;
    const char* message; // the error line after "ondrel-durud: error: " (all of it but a path at its end)
};

class DamagedInputTest : public ::testing::TestWithParam<Damaged>
{
};
} // namespace

TEST_P(DamagedInputTest, RefusedWithOneLineAndNothingWritten)
{
    const auto& c = GetParam();
    test_support::ScratchFolder scratch;
    writeInputs(scratch.get());
    const auto before = tool_test::fileNamesIn(scratch.get());

    const auto run = tool_test::runProgram(c.arguments, scratch.get());

    EXPECT_EQ(run.status, c.status) << c.what;
    EXPECT_TRUE(run.err.startsWith(juce::String("ondrel-durud: error: ") + c.message)) << c.what << ": " << run.err;
    EXPECT_EQ(run.err.indexOfChar('\n'), run.err.length() - 1) << "one line: " << run.err;
    EXPECT_TRUE(run.out.isEmpty()) << run.out;
    EXPECT_EQ(tool_test::fileNamesIn(scratch.get()), before) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedInputTest,
    ::testing::Values(
        Damaged { "an infinite sample in Y", "measure dry.wav wet_inf.wav -o c.tfunc", 1,
                  "wet_inf.wav holds 1 infinite or NaN sample (the first at 1.234 s): nothing was measured" },
        Damaged { "two NaN samples in Y", "measure dry.wav wet_nan.wav -o c.tfunc --png=c.png", 1,
                  "wet_nan.wav holds 2 infinite or NaN samples (the first at 1.234 s): nothing was measured" },
        Damaged { "a click of 1e30 in Y", "measure dry.wav wet_click.wav -o c.tfunc --auto-latency", 1,
                  "wet_click.wav holds 1 glitch, a sample of 1e+30 over 100 times the signal's usual peak (at 1.234 s): "
                  "nothing was measured" },
        Damaged { "two clicks in X", "measure dry_clicks.wav wet.wav -o c.tfunc --algorithm=Mean", 1,
                  "dry_clicks.wav holds 2 glitches, the first a sample of -1e+30 over 100 times the signal's usual peak "
                  "(at 1.234 s): nothing was measured" },
        Damaged { "an infinite sample in a stereo file's Y", "measure xy_inf.wav -o c.tfunc", 1,
                  "xy_inf.wav's right channel (Y) holds 1 infinite or NaN sample (the first at 1.234 s): nothing was "
                  "measured" },
        Damaged { "an infinite sample in a recognised test signal", "measure sig.wav wet_sig_inf.wav -o c.tfunc", 1,
                  "wet_sig_inf.wav holds 1 infinite or NaN sample (the first at 1.234 s): nothing was measured" },
        Damaged { "an infinite sample with the test signal asked for", "measure dry.wav wet_inf.wav --test-signal -o c.tfunc", 1,
                  "wet_inf.wav holds 1 infinite or NaN sample (the first at 1.234 s): nothing was measured" },
        Damaged { "a WAV file cut short", "measure dry_cut.wav wet_long.wav -o c.tfunc", 1,
                  "dry_cut.wav is cut short: its header promises 4.00 s, the file holds 2.00 s" },
        Damaged { "an AIFF file cut short", "measure dry_cut.aiff wet_long.wav -o c.tfunc", 1,
                  "dry_cut.aiff is cut short: its header promises 4.00 s, the file holds 2.00 s" },
        Damaged { "a FLAC file cut short", "measure dry_cut.flac wet_long.wav -o c.tfunc", 1,
                  "dry_cut.flac is cut short: its header promises 4.00 s, the file holds " },
        Damaged { "an empty --png", "measure dry.wav wet.wav -o c.tfunc --png=", 2,
                  "--png is empty: name the .png file to write" },
        Damaged { "an empty --report", "measure dry.wav wet.wav --report=", 2,
                  "--report is empty: name the .json file to write (or - for standard output)" },
        Damaged { "an output folder nobody may write in", "measure dry.wav wet.wav -o /sys/c.tfunc", 1,
                  "cannot write /sys/c.tfunc: permission denied" },
        Damaged { "a missing output folder", "measure dry.wav wet.wav -o nowhere/c.tfunc", 2,
                  "--output folder does not exist: " },
        Damaged { "--capture with the test signal", "measure dry.wav wet.wav --test-signal --capture=16k", 2,
                  "the test signal is analysed over 65536 samples per step and its marker gives the latency: leave out "
                  "--capture and --auto-latency (--latency-x and --latency-y override the marker)" }),
    [](const auto& caseInfo) {
        auto name = juce::String(caseInfo.param.what).retainCharacters("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ");
        return juce::StringArray::fromTokens(name, " ", "").joinIntoString("_").toStdString();
    });

TEST(DamagedInputTest, MoreChannelsThanUsedSaysWhichWereRead)
{
    test_support::ScratchFolder scratch;
    const auto x = tone(kLong), y = tone(kLong, 0.5), other = tone(kLong, 0.1);
    ASSERT_TRUE(tool_test::writeAudio(scratch.get().getChildFile("dry3.wav"), { x, other, other }, kRate));
    ASSERT_TRUE(tool_test::writeAudio(scratch.get().getChildFile("wet.wav"), { y }, kRate));
    ASSERT_TRUE(tool_test::writeAudio(scratch.get().getChildFile("xy4.wav"), { x, y, other, other }, kRate));

    const auto pair = tool_test::runProgram("measure dry3.wav wet.wav -o a.tfunc", scratch.get());
    ASSERT_EQ(pair.status, 0) << pair.err;
    EXPECT_TRUE(pair.out.contains("Read X from channel 1 of dry3.wav (of 3) and Y from channel 1 of wet.wav (of 1)\n"))
        << pair.out;

    const auto stereo = tool_test::runProgram("measure xy4.wav -o b.tfunc", scratch.get());
    ASSERT_EQ(stereo.status, 0) << stereo.err;
    EXPECT_TRUE(stereo.out.contains("Read X from channel 1 and Y from channel 2 of xy4.wav (of 4)\n")) << stereo.out;

    // Only when a file holds more channels than are used.
    ASSERT_TRUE(tool_test::writeAudio(scratch.get().getChildFile("dry.wav"), { x }, kRate));
    const auto plain = tool_test::runProgram("measure dry.wav wet.wav -o c.tfunc", scratch.get());
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_FALSE(plain.out.contains("Read X")) << plain.out;
}

TEST(DamagedInputTest, ReportOnlyQuietAndDefaultAlgorithm)
{
    test_support::ScratchFolder scratch;
    ASSERT_TRUE(tool_test::writeAudio(scratch.get().getChildFile("dry.wav"), { tone(kLong) }, kRate));
    ASSERT_TRUE(tool_test::writeAudio(scratch.get().getChildFile("wet.wav"), { tone(kLong, 0.5) }, kRate));
    const auto before = tool_test::fileNamesIn(scratch.get());

    // The report on standard output is the only thing there; the lines go to standard error; no file appears.
    const auto report = tool_test::runProgram("measure dry.wav wet.wav --report=-", scratch.get());
    ASSERT_EQ(report.status, 0) << report.err;
    const auto json = juce::JSON::parse(report.out);
    EXPECT_TRUE(json["verdicts"].isArray()) << report.out;
    EXPECT_TRUE(json["band"].isObject()) << "Adaptive, the default, gives a band: " << report.out;
    EXPECT_TRUE(report.err.contains("Measured Adaptive, 65536 samples")) << report.err;
    EXPECT_TRUE(report.err.contains("No preset written (no --output given)")) << report.err;
    EXPECT_EQ(tool_test::fileNamesIn(scratch.get()), before);

    // --quiet: nothing but the report asked for.
    const auto quiet = tool_test::runProgram("measure dry.wav wet.wav --report=- --quiet", scratch.get());
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.out, report.out);
    EXPECT_TRUE(quiet.err.isEmpty()) << quiet.err;

    const auto silent = tool_test::runProgram("measure dry.wav wet.wav -q -o c.tfunc --algorithm=Mean", scratch.get());
    ASSERT_EQ(silent.status, 0) << silent.err;
    EXPECT_TRUE(silent.out.isEmpty() && silent.err.isEmpty()) << silent.out << silent.err;
    EXPECT_TRUE(scratch.get().getChildFile("c.tfunc").existsAsFile());

    // Without --test-signal a plain recording says why it is not one.
    const auto plain = tool_test::runProgram("measure dry.wav wet.wav", scratch.get());
    EXPECT_TRUE(plain.out.startsWith("No test signal recognised, so measured as a capture: dry.wav's first sound, at "
                                     "0.000 s, is not the test signal's marker (the opening sweep)\n"))
        << plain.out;
}

namespace
{
constexpr double kSignalRate = 44100.0;
constexpr int kDeviceLatency = 5; // samples the device's output lags its input

// The test signal as `signal` writes it at 44.1 kHz, after lead seconds of silence, and tanh(2x) of it kDeviceLatency
// samples late.
void writeTestSignalRecording(const juce::File& folder, double leadSeconds)
{
    const auto written = tool_test::runProgram("signal --rate=44100 -o signal.wav -q", folder);
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_TRUE(written.out.isEmpty() && written.err.isEmpty()) << "--quiet: " << written.out << written.err;
    const auto channels = tool_test::readAudio(folder.getChildFile("signal.wav"));
    ASSERT_EQ(channels.size(), 1u);
    ASSERT_TRUE(folder.getChildFile("signal.wav").deleteFile());
    const auto lead = static_cast<std::size_t>(leadSeconds * kSignalRate);
    std::vector<float> dry(lead, 0.0f), wet(lead + kDeviceLatency, 0.0f);
    dry.insert(dry.end(), channels[0].begin(), channels[0].end());
    for (const float x : channels[0])
        wet.push_back(static_cast<float>(std::tanh(2.0 * x)));
    wet.resize(dry.size());
    ASSERT_TRUE(tool_test::writeAudio(folder.getChildFile("dry.wav"), { dry }, kSignalRate));
    ASSERT_TRUE(tool_test::writeAudio(folder.getChildFile("wet.wav"), { wet }, kSignalRate));
}
} // namespace

TEST(TestSignalOptionsTest, LatencyGivenByHandReplacesTheMarkersAndIsSaid)
{
    test_support::ScratchFolder scratch;
    writeTestSignalRecording(scratch.get(), 0.3);
    // 0 samples by hand where the device is 5 late: the steps are misaligned, which the analysis must show as a loop.
    for (const char* option : { "", " --test-signal" })
    {
        SCOPED_TRACE(option);
        const auto run = tool_test::runProgram(juce::String("measure dry.wav wet.wav --latency-x=0 --report=-") + option,
                                               scratch.get());
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(run.err.contains("Latency set by hand: 0.000 samples (Y late, latency X); the marker's estimate, "
                                     "5.000 samples (Y late, latency X), is not used\n"))
            << run.err;
        const auto latency = juce::JSON::parse(run.out)["test_signal"]["latency"];
        EXPECT_EQ(static_cast<double>(latency["samples"]), 0.0);
        EXPECT_TRUE(static_cast<bool>(latency["set_by_hand"]));
        EXPECT_NEAR(static_cast<double>(latency["marker_samples"]), kDeviceLatency, 0.01);
        EXPECT_TRUE(static_cast<bool>(juce::JSON::parse(run.out)["test_signal"]["memory"])) << run.out;
    }
    // Options that do not apply to the test signal are refused, recognised or asked for.
    const auto capture = tool_test::runProgram("measure dry.wav wet.wav --capture=16k -o c.tfunc", scratch.get());
    EXPECT_EQ(capture.status, 2);
    EXPECT_TRUE(capture.err.startsWith("ondrel-durud: error: dry.wav holds the test signal: the test signal is analysed "
                                       "over 65536 samples per step"))
        << capture.err;
    EXPECT_FALSE(scratch.get().getChildFile("c.tfunc").exists());
}

TEST(TestSignalOptionsTest, LateSignalIsFoundWithinTheReadLimitAndNamedPastIt)
{
    test_support::ScratchFolder scratch;
    writeTestSignalRecording(scratch.get(), 30.0);
    const auto late = tool_test::runProgram("measure dry.wav wet.wav -o a.tfunc", scratch.get());
    ASSERT_EQ(late.status, 0) << late.err;
    EXPECT_TRUE(late.out.startsWith("Recognised the test signal in dry.wav")) << late.out;
    EXPECT_TRUE(late.out.contains("found 30.500 s into the recording")) << late.out;

    writeTestSignalRecording(scratch.get(), 170.0);
    const char* reason = "the test signal in dry.wav starts at 170.5 s and ends after the 180 s read limit (recordings "
                         "are read from their start): cut the silence before it";
    const auto plain = tool_test::runProgram("measure dry.wav wet.wav -o b.tfunc", scratch.get());
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_TRUE(plain.out.startsWith(juce::String("No test signal recognised, so measured as a capture: ") + reason + "\n"))
        << plain.out;
    const auto asked = tool_test::runProgram("measure dry.wav wet.wav --test-signal -o c.tfunc", scratch.get());
    EXPECT_EQ(asked.status, 1);
    EXPECT_EQ(asked.err, juce::String("ondrel-durud: error: test signal: ") + reason + "\n");
    EXPECT_FALSE(scratch.get().getChildFile("c.tfunc").exists());
}
