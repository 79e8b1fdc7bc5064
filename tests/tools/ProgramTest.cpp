// The built program as a user runs it: help for every command, exit statuses, quiet output off a terminal, and the
// demo's files and accuracy.
#include "ToolTestSupport.h"

#include "Measurement.h"

#include "presets/PresetSerializationService.h"
#include "presets/ValueTreeReader.h"

#include <gtest/gtest.h>

#include <atomic>

using tool_test::runProgram;

// Every form of asking for help, each with the start of the usage it must print. Help goes to
// stdout with status 0 and leaves stderr empty.
TEST(ProgramTest, EveryCommandHasHelp)
{
    test_support::ScratchFolder scratch;
    // "help measure" must print the same usage as "measure --help".
    for (const auto& [arguments, usage] : { std::pair { "--help", "Usage: ondrel-durud COMMAND" },
                                            std::pair { "measure --help", "Usage: ondrel-durud measure" },
                                            std::pair { "inspect -h", "Usage: ondrel-durud inspect" },
                                            std::pair { "demo --help", "Usage: ondrel-durud demo" },
                                            std::pair { "signal --help", "Usage: ondrel-durud signal" },
                                            std::pair { "help measure", "Usage: ondrel-durud measure" } })
    {
        const auto run = runProgram(arguments, scratch.get());
        EXPECT_EQ(run.status, 0) << arguments;
        EXPECT_TRUE(run.out.startsWith(usage)) << arguments << ": " << run.out;
        EXPECT_TRUE(run.err.isEmpty()) << arguments;
        // An 80-column terminal shows every line whole.
        for (const auto& line : juce::StringArray::fromLines(run.out))
            EXPECT_LE(line.length(), 80) << arguments << ": " << line;
    }
    // The tool's default algorithm is Adaptive, and its help says so next to the plug-in's.
    EXPECT_TRUE(runProgram("measure --help", scratch.get()).out.contains("(default Adaptive; the\n"
                                                                         "                            plug-in's default is Mean)"));
    // Help must write nothing into the folder; runProgram has already deleted its capture files.
    EXPECT_TRUE(tool_test::fileNamesIn(scratch.get()).isEmpty());
}

TEST(ProgramTest, ExitStatusesAndOneErrorLine)
{
    test_support::ScratchFolder scratch;
    // No command at all, and a smoothing of 0, are usage errors (2). Input files that do not exist
    // are run-time failures (1), for measure as for inspect.
    for (const auto& [arguments, status] : { std::pair { "", 2 }, std::pair { "measure --smoothing=0 a.wav -o c.tfunc", 2 },
                                             std::pair { "measure a.wav b.wav -o c.tfunc", 1 }, std::pair { "inspect a.tfunc", 1 } })
    {
        const auto run = runProgram(arguments, scratch.get());
        EXPECT_EQ(run.status, status) << arguments;
        EXPECT_TRUE(run.err.startsWith("ondrel-durud: error: ")) << arguments << ": " << run.err;
        // The only newline in stderr is the last character: exactly one error line.
        EXPECT_EQ(run.err.indexOfChar('\n'), run.err.length() - 1) << arguments;
    }
    EXPECT_TRUE(tool_test::fileNamesIn(scratch.get()).isEmpty());
}

TEST(ProgramTest, DemoWritesItsFilesAndIsCloseToTheTrueCurve)
{
    test_support::ScratchFolder scratch;
    const auto run = runProgram("demo --algorithm=ODR --capture=128k", scratch.get()); // the longest estimation
    ASSERT_EQ(run.status, 0) << run.err;
    // runProgram redirects every stream, so the program sees no terminal and must not draw its
    // progress line.
    EXPECT_TRUE(run.err.isEmpty()) << "no progress line off a terminal: " << run.err;
    // Apart from the two outputs the folder must be empty; runProgram deletes its .stdout and
    // .stderr files before this listing.
    EXPECT_EQ(tool_test::fileNamesIn(scratch.get()), juce::StringArray({ "demo.png", "demo.tfunc" }));
    EXPECT_TRUE(run.out.contains(scratch.get().getChildFile("demo.tfunc").getFullPathName()));
    EXPECT_TRUE(run.out.contains(scratch.get().getChildFile("demo.png").getFullPathName()));

    // The printed distance is the distance of the written curve from tanh(2x) / tanh(2), and it is small.
    juce::MemoryBlock bytes;
    ASSERT_TRUE(scratch.get().getChildFile("demo.tfunc").loadFileAsData(bytes));
    const auto read = Service::PresetSerializationService::deserializeV3FromTree(
        Service::readValueTreeSafely(bytes.getData(), bytes.getSize()));
    ASSERT_TRUE(read.success);
    double maxError = 0.0;
    for (size_t i = 0; i < read.table.size(); ++i)
    {
        // Bin i of 16384 maps to input i * 2 / 16383 - 1, the same grid the preset uses.
        const double input = static_cast<double>(i) * 2.0 / 16383.0 - 1.0;
        maxError = std::max(maxError, std::abs(read.table[i] - std::tanh(2.0 * input) / std::tanh(2.0)));
    }
    // Reads the number after the first "max " in the output; that printed figure must match the
    // error recomputed here to 1e-5.
    const double printedMax = run.out.fromFirstOccurrenceOf("max ", false, false).getDoubleValue();
    EXPECT_NEAR(printedMax, maxError, 1e-5) << run.out;
    EXPECT_LT(maxError, 0.005);
}

TEST(ProgressLineTest, DrawsOnlyWhenEnabledAndTheJobOutlastsTheQuietTime)
{
    // A stream that tells the job when the progress line appeared, so the job lasts exactly until then.
    struct SignallingBuffer : std::stringbuf
    {
        std::atomic<bool> written { false };
        int sync() override
        {
            written = str().find("Working") != std::string::npos;
            return 0;
        }
    };

    SignallingBuffer buffer;
    std::ostream stream(&buffer);
    ondrel_cli::ProgressLine enabled(stream, true);
    bool finished = false;
    // The job waits until the line has been flushed, so this part does not depend on how long the
    // quiet time is.
    enabled.run("Working...", [&] {
        while (! buffer.written)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        finished = true;
    });
    EXPECT_TRUE(finished);
    const auto text = buffer.str();
    // The output must start with a carriage return and the label, and end with a carriage return
    // once the line is wiped.
    EXPECT_EQ(text.rfind("\rWorking... ", 0), 0u) << text;
    EXPECT_EQ(text.back(), '\r') << "the line is wiped when the job ends";

    std::ostringstream quiet;
    ondrel_cli::ProgressLine disabled(quiet, false);
    // A 700 ms job with the line disabled must leave the stream empty.
    disabled.run("Working...", [] { std::this_thread::sleep_for(std::chrono::milliseconds(700)); });
    EXPECT_TRUE(quiet.str().empty());
}
