// capture's command line: what it takes, what it refuses with which message, and that the help fits a terminal.
#include "Options.h"

#include <gtest/gtest.h>

namespace
{
using ondrel_cli::Command;
using ondrel_cli::parseCommandLine;

juce::File folder() { return juce::File::getSpecialLocation(juce::File::tempDirectory); }

TEST(CaptureOptionsTest, TakesTheDeviceItsChannelsTheLevelAndMeasuresFiles)
{
    // The device name has a colon and a space and stays whole after the first '='. "--report=-"
    // selects standard output rather than a file named "-".
    const auto parsed = parseCommandLine({ "capture", "--device=JACK: pedal", "--output-channel=2", "--input-channel=3",
                                           "--x-input-channel=4", "--rate=96000", "--buffer-size=128", "--level=-6.5",
                                           "--seconds-per-step=3", "--algorithm=Mean", "-o", "p.tfunc",
                                           "--report=-" },
                                         folder());
    // ASSERT stops the test here, so a failed parse is not reported again as a list of wrong
    // fields.
    ASSERT_TRUE(parsed.error.isEmpty()) << parsed.error;
    EXPECT_EQ(parsed.command, Command::Capture);
    const auto& c = parsed.capture;
    EXPECT_EQ(c.device, "JACK: pedal");
    EXPECT_EQ(c.outputChannel, 2);
    EXPECT_EQ(c.inputChannel, 3);
    EXPECT_EQ(c.xInputChannel, 4);
    EXPECT_EQ(c.rate, 96000.0);
    EXPECT_EQ(c.bufferSize, 128);
    EXPECT_EQ(c.levelDb, -6.5);
    EXPECT_EQ(c.stepSeconds, 3.0);
    // The algorithm, the output and the report are kept in parsed.measure, not parsed.capture, so
    // capture and measure share those settings.
    EXPECT_EQ(parsed.measure.settings.algorithmName, "Mean");
    EXPECT_EQ(parsed.measure.output, folder().getChildFile("p.tfunc"));
    EXPECT_TRUE(parsed.measure.reportToStandardOutput);
}

TEST(CaptureOptionsTest, ListingTheDevicesNeedsNoChannels)
{
    // --list-devices alone is accepted, although without it a missing channel is refused (first
    // row of the refusal suite).
    const auto parsed = parseCommandLine({ "capture", "--list-devices" }, folder());
    EXPECT_TRUE(parsed.error.isEmpty()) << parsed.error;
    EXPECT_TRUE(parsed.capture.listDevices);
}

// The arguments after the "capture" command, and the whole error string expected for them.
struct RefusedCase
{
    std::vector<std::string> args;
    const char* error;
};

class CaptureRefusalTest : public ::testing::TestWithParam<RefusedCase>
{
};

// The command is prepended so rows list only options. The match is exact, unlike BadInputTest's
// substring check, so the error text must agree word for word.
TEST_P(CaptureRefusalTest, SaysWhatIsWrong)
{
    auto args = GetParam().args;
    args.insert(args.begin(), "capture");
    EXPECT_EQ(parseCommandLine(args, folder()).error, GetParam().error);
}

// Except in the first two rows, each row gives both required channels, so the refusal comes from
// the one option under test. The --capture row shows that measure's capture sizes are unknown to
// capture.
INSTANTIATE_TEST_SUITE_P(
    CaptureOptions, CaptureRefusalTest,
    ::testing::Values(
        RefusedCase { { "--input-channel=1" }, "capture needs --output-channel=N: the output that feeds the device" },
        RefusedCase { { "--output-channel=1" }, "capture needs --input-channel=N: the input the device returns to" },
        RefusedCase { { "--output-channel=0", "--input-channel=1" },
                      "--output-channel must be a channel number from 1, got \"0\"" },
        RefusedCase { { "--output-channel=1.5", "--input-channel=1" },
                      "--output-channel must be a channel number from 1, got \"1.5\"" },
        RefusedCase { { "--output-channel=1", "--input-channel=2", "--x-input-channel=2" },
                      "--x-input-channel and --input-channel name the same input" },
        RefusedCase { { "--output-channel=1", "--input-channel=1", "--level=3" },
                      "--level must be a peak level in dBFS from -40 to 0, got \"3\"" },
        RefusedCase { { "--output-channel=1", "--input-channel=1", "--level=loud" },
                      "--level must be a peak level in dBFS from -40 to 0, got \"loud\"" },
        RefusedCase { { "--output-channel=1", "--input-channel=1", "--rate=22050" },
                      "unknown --rate \"22050\" (use 44100, 48000, 88200, 96000)" },
        RefusedCase { { "--output-channel=1", "--input-channel=1", "--buffer-size=3" },
                      "--buffer-size must be a whole number of samples from 16 to 8192, got \"3\"" },
        RefusedCase { { "--output-channel=1", "--input-channel=1", "--capture=64k" },
                      "unknown option \"--capture\" for capture (see capture --help)" },
        RefusedCase { { "--output-channel=1", "--input-channel=1", "take.wav" },
                      "capture takes no input files (it records them from the device)" },
        RefusedCase { { "--output-channel=1", "--input-channel=1", "-o", "c.wav" },
                      "--output must name a .tfunc file, got \"c.wav\"" }));

// Both the capture help and the command list (Command::None) must keep every line within 80
// characters.
TEST(CaptureOptionsTest, TheHelpFitsEightyColumnsAndTheCommandListNamesCapture)
{
    for (const auto command : { Command::Capture, Command::None })
    {
        const auto lines = juce::StringArray::fromLines(ondrel_cli::helpText(command));
        for (const auto& line : lines)
            EXPECT_LE(line.length(), 80) << line;
    }
    // The command list must name capture with two leading spaces and three trailing ones.
    EXPECT_TRUE(ondrel_cli::helpText(Command::None).contains("  capture   "));
}
} // namespace
