// Every bad input ends with one clear error line, its exit status, and no file written or replaced.
#include "ToolTestSupport.h"

#include "CurveFiles.h"

#include <gtest/gtest.h>

namespace
{
// Chosen above 65536 so that x.wav and y.wav pass the default 64k capture, yet below 131072 so
// that the 128k row fails. yshort.wav is kLong - 1, which gives the "X 70000 samples, Y 69999
// samples" message.
constexpr int kLong = 70000; // enough for the default 64k capture

// Fills each sample n with gain times tool_test::multiTone(n). Y uses gain 0.5 and X the default
// 0.9, so the two recordings differ in level but match in length and rate.
std::vector<float> tone(int samples, double gain = 0.9)
{
    std::vector<float> v(static_cast<size_t>(samples));
    for (size_t n = 0; n < v.size(); ++n)
        v[n] = static_cast<float>(gain * tool_test::multiTone(static_cast<double>(n)));
    return v;
}

// The recordings every case can refer to.
void writeInputs(const juce::File& folder)
{
    // x.wav and y.wav form the one valid pair. Each row changes a single input or option against
    // them, so only the fault that row tests can stop the run.
    const auto x = tone(kLong), y = tone(kLong, 0.5);
    ASSERT_TRUE(tool_test::writeAudio(folder.getChildFile("x.wav"), { x }, 48000.0));
    ASSERT_TRUE(tool_test::writeAudio(folder.getChildFile("y.wav"), { y }, 48000.0));
    // Differs from y.wav only in its rate, which gives "X 48000 Hz, Y 44100 Hz".
    ASSERT_TRUE(tool_test::writeAudio(folder.getChildFile("y44.wav"), { y }, 44100.0));
    ASSERT_TRUE(tool_test::writeAudio(folder.getChildFile("yshort.wav"), { tone(kLong - 1) }, 48000.0));
    // x20k.wav and y20k.wav match each other in rate and length, so the only fault left is having
    // 20000 samples where 65536 are needed.
    ASSERT_TRUE(tool_test::writeAudio(folder.getChildFile("x20k.wav"), { tone(20000) }, 48000.0));
    ASSERT_TRUE(tool_test::writeAudio(folder.getChildFile("y20k.wav"), { tone(20000) }, 48000.0));
    // A well-formed file with zero samples, so the tool reports "contains no audio" rather than an
    // unreadable file.
    ASSERT_TRUE(tool_test::writeAudio(folder.getChildFile("empty.wav"), { std::vector<float>() }, 48000.0));
    // Full length and all zeros, so it passes every length and rate check and fails only once the
    // analysis runs.
    ASSERT_TRUE(tool_test::writeAudio(folder.getChildFile("silent.wav"), { std::vector<float>(kLong, 0.0f) }, 48000.0));
    // Starts with the RIFF tag but holds text, so it must be refused as unreadable audio.
    ASSERT_TRUE(folder.getChildFile("noise.wav").replaceWithText("RIFF but not really a wave file"));
    ASSERT_TRUE(folder.getChildFile("zero.flac").create());
    // Has the preset extension but text content, for inspect's "not a tfunc preset" rows.
    ASSERT_TRUE(folder.getChildFile("notes.tfunc").replaceWithText("just text"));
    ASSERT_TRUE(folder.getChildFile("sub").createDirectory());
    // A folder with a .json name, so --report=old.json reaches the "names a folder" check instead
    // of the extension check.
    ASSERT_TRUE(folder.getChildFile("old.json").createDirectory());
}

// One refused invocation: a label used in failure output and in the test name, the arguments
// without the program name, the expected exit status, and a fragment of the error line.
struct BadInput
{
    const char* what;
    std::vector<std::string> args;
    int status;
    const char* message; // part of the one error line
};

class BadInputTest : public ::testing::TestWithParam<BadInput>
{
};
} // namespace

// Checks the exit status, the message fragment, the "ondrel-durud: error: " prefix, exactly one
// line on stderr, nothing on stdout, and a folder left as it was, including old.tfunc's text.
TEST_P(BadInputTest, FailsWithItsMessageAndWritesNothing)
{
    const auto& c = GetParam();
    // Each case gets a fresh scratch folder, so files from one case cannot satisfy or spoil
    // another. The rows name inputs by bare names such as x.wav that exist only here.
    test_support::ScratchFolder scratch;
    writeInputs(scratch.get());
    // An earlier result that a failed run must leave alone.
    const auto existing = scratch.get().getChildFile("old.tfunc");
    ASSERT_TRUE(existing.replaceWithText("previous"));
    const auto before = tool_test::fileNamesIn(scratch.get());

    const auto result = tool_test::run(c.args, scratch.get());

    EXPECT_EQ(result.status, c.status) << c.what;
    // Only containment is checked, so a row may give a fragment such as "got 3" instead of the
    // whole line.
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.what << ": " << result.err;
    // rfind from position 0 can only match at the start, so this returns 0 exactly when stderr
    // begins with the prefix.
    EXPECT_EQ(result.err.rfind("ondrel-durud: error: ", 0), 0u) << result.err;
    // Exactly one newline means one terminated line. A second error line or a missing newline both
    // fail.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << "one line: " << result.err;
    EXPECT_TRUE(result.out.empty()) << result.out;
    EXPECT_EQ(tool_test::fileNamesIn(scratch.get()), before) << c.what;
    EXPECT_EQ(existing.loadFileAsString(), "previous");
}

// In these rows, problems found while reading or analysing files exit with 1, for example "report
// unwritable" and "test signal missing". Malformed or conflicting arguments exit with 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadInputTest,
    ::testing::Values(
        BadInput { "missing X file", { "measure", "nothere.wav", "y.wav", "-o", "old.tfunc" }, 1, "X no such file" },
        BadInput { "missing Y file", { "measure", "x.wav", "nothere.wav", "-o", "c.tfunc" }, 1, "Y no such file" },
        BadInput { "folder as input", { "measure", "sub", "-o", "c.tfunc" }, 1, "is a folder" },
        BadInput { "unreadable audio", { "measure", "x.wav", "noise.wav", "-o", "c.tfunc" }, 1, "not a readable WAV, AIFF or FLAC" },
        BadInput { "zero-byte FLAC", { "measure", "zero.flac", "y.wav", "-o", "c.tfunc" }, 1, "not a readable WAV, AIFF or FLAC" },
        BadInput { "empty audio", { "measure", "empty.wav", "y.wav", "-o", "c.tfunc" }, 1, "contains no audio" },
        BadInput { "sample rates differ", { "measure", "x.wav", "y44.wav", "-o", "c.tfunc" }, 1, "sample rates differ: X 48000 Hz, Y 44100 Hz" },
        BadInput { "lengths differ", { "measure", "x.wav", "yshort.wav", "-o", "c.tfunc" }, 1, "lengths differ: X 70000 samples, Y 69999 samples" },
        BadInput { "too few for 64k", { "measure", "x20k.wav", "y20k.wav", "-o", "c.tfunc" }, 1, "too few samples: the recording has 20000 per signal, the 64k capture needs 65536" },
        BadInput { "too few for 128k", { "measure", "x.wav", "y.wav", "--capture=128k", "-o", "c.tfunc" }, 1, "the 128k capture needs 131072" },
        BadInput { "mono single input", { "measure", "x.wav", "-o", "c.tfunc" }, 1, "must be stereo" },
        BadInput { "silent Y", { "measure", "x.wav", "silent.wav", "-o", "c.tfunc", "--png=c.png" }, 1, "found no curve" },
        BadInput { "silent Y, auto latency", { "measure", "x.wav", "silent.wav", "-o", "c.tfunc", "--auto-latency" }, 1, "X or Y is silent" },
        BadInput { "latency X above 512", { "measure", "x.wav", "y.wav", "-o", "c.tfunc", "--latency-x=512.5" }, 2, "--latency-x must be a number of samples from 0 to 512, got \"512.5\"" },
        BadInput { "negative latency Y", { "measure", "x.wav", "y.wav", "-o", "c.tfunc", "--latency-y", "-1" }, 2, "--latency-y must be a number of samples from 0 to 512" },
        BadInput { "latency not a number", { "measure", "x.wav", "y.wav", "-o", "c.tfunc", "--latency-x=12ms" }, 2, "got \"12ms\"" },
        BadInput { "smoothing 0", { "measure", "x.wav", "y.wav", "-o", "c.tfunc", "--smoothing=0" }, 2, "--smoothing must be a whole number from 1 to 100" },
        BadInput { "smoothing 101", { "measure", "x.wav", "y.wav", "-o", "c.tfunc", "--smoothing=101" }, 2, "--smoothing must be a whole number from 1 to 100" },
        BadInput { "smoothing fraction", { "measure", "x.wav", "y.wav", "-o", "c.tfunc", "--smoothing=2.5" }, 2, "got \"2.5\"" },
        BadInput { "capture 8k", { "measure", "x.wav", "y.wav", "-o", "c.tfunc", "--capture=8k" }, 2, "unknown --capture \"8k\"" },
        BadInput { "unknown algorithm", { "measure", "x.wav", "y.wav", "-o", "c.tfunc", "--algorithm=fft" }, 2, "unknown --algorithm \"fft\" (use ODR or Mean or Adaptive)" },
        BadInput { "auto latency with latency X", { "measure", "x.wav", "y.wav", "-o", "c.tfunc", "--auto-latency", "--latency-x=3" }, 2, "leave out --latency-x" },
        BadInput { "auto latency with latency Y", { "measure", "x.wav", "y.wav", "-o", "c.tfunc", "--latency-y=3", "--auto-latency" }, 2, "leave out --latency-x and --latency-y" },
        BadInput { "empty output", { "measure", "x.wav", "y.wav", "--output=" }, 2, "--output is empty: name the .tfunc file to write" },
        BadInput { "output not tfunc", { "measure", "x.wav", "y.wav", "-o", "y.wav" }, 2, "--output must name a .tfunc file" },
        BadInput { "output folder missing", { "measure", "x.wav", "y.wav", "-o", "nowhere/c.tfunc" }, 2, "--output folder does not exist" },
        BadInput { "report is a folder", { "measure", "x.wav", "y.wav", "-o", "c.tfunc", "--report=old.json" }, 2, "--report names a folder" },
        BadInput { "report not json", { "measure", "x.wav", "y.wav", "-o", "c.tfunc", "--report=r.txt" }, 2, "--report must name a .json file" },
        BadInput { "report folder missing", { "measure", "x.wav", "y.wav", "-o", "c.tfunc", "--report=nowhere/r.json" }, 2, "--report folder does not exist" },
        BadInput { "report unwritable", { "measure", "x.wav", "y.wav", "-o", "c.tfunc", "--report=/proc/r.json" }, 1, "cannot write /proc/r.json" },
        BadInput { "png names a tfunc file", { "measure", "x.wav", "y.wav", "-o", "c.tfunc", "--png=c.tfunc" }, 2, "--png must name a .png file" },
        BadInput { "three inputs", { "measure", "x.wav", "y.wav", "y.wav", "-o", "c.tfunc" }, 2, "got 3" },
        BadInput { "unknown option", { "measure", "x.wav", "y.wav", "-o", "c.tfunc", "--gain=2" }, 2, "unknown option \"--gain\" for measure" },
        BadInput { "option without value", { "measure", "x.wav", "y.wav", "-o" }, 2, "--output needs a value" },
        BadInput { "flag with value", { "measure", "x.wav", "y.wav", "-o", "c.tfunc", "--auto-latency=yes" }, 2, "--auto-latency takes no value" },
        BadInput { "unknown command", { "measur" }, 2, "unknown command \"measur\"" },
        BadInput { "no command", {}, 2, "no command given" },
        BadInput { "demo with files", { "demo", "x.wav" }, 2, "demo takes no files" },
        BadInput { "demo bad smoothing", { "demo", "--smoothing=500" }, 2, "--smoothing must be" },
        BadInput { "inspect missing file", { "inspect", "gone.tfunc" }, 1, "no such file" },
        BadInput { "inspect text file", { "inspect", "notes.tfunc", "--png=n.png" }, 1, "not a tfunc preset" },
        BadInput { "inspect audio file", { "inspect", "x.wav" }, 1, "not a tfunc preset" },
        BadInput { "inspect two files", { "inspect", "a.tfunc", "b.tfunc" }, 2, "inspect takes exactly one FILE.tfunc" },
        BadInput { "signal without output", { "signal" }, 2, "signal needs --output=FILE.wav" },
        BadInput { "signal output not wav", { "signal", "-o", "t.flac" }, 2, "--output must name a .wav file" },
        BadInput { "signal with files", { "signal", "x.wav", "-o", "t.wav" }, 2, "signal takes no input files" },
        BadInput { "signal unknown rate", { "signal", "-o", "t.wav", "--rate=22050" }, 2, "unknown --rate \"22050\" (use 44100, 48000, 88200, 96000)" },
        BadInput { "signal steps too short", { "signal", "-o", "t.wav", "--seconds-per-step=1.5" }, 2, "--seconds-per-step must be 2 to 10 in tenths of a second, got \"1.5\"" },
        BadInput { "signal steps in hundredths", { "signal", "-o", "t.wav", "--seconds-per-step=2.05" }, 2, "--seconds-per-step must be 2 to 10" },
        BadInput { "test signal with capture", { "measure", "x.wav", "y.wav", "-o", "c.tfunc", "--test-signal", "--capture=16k" }, 2, "leave out --capture and --auto-latency" },
        BadInput { "test signal missing", { "measure", "x.wav", "y.wav", "-o", "c.tfunc", "--test-signal", "--png=c.png" }, 1, "test signal: no test-signal marker (the opening sweep) in the dry recording" }),
    [](const auto& testInfo) {
        // gtest names may hold only letters, digits and underscores, so other characters are
        // dropped. For example "zero-byte FLAC" becomes "zerobyte FLAC" and "silent Y, auto
        // latency" becomes "silent Y auto latency".
        auto name = juce::String(testInfo.param.what).retainCharacters("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ");
        // The spaces become underscores, giving "zerobyte_FLAC". gtest rejects two rows whose
        // labels end up with the same name.
        return juce::StringArray::fromTokens(name, " ", "").joinIntoString("_").toStdString();
    });

// Only the second target is unwritable. The test asserts that the first, writable target is not
// left behind either, and that no staged temporary remains.
TEST(StagedFilesTest, AFailedWriteLeavesNoFileAndNoTemporary)
{
    test_support::ScratchFolder scratch;
    const auto good = scratch.get().getChildFile("a.tfunc");
    ondrel_cli::StagedFiles files;
    files.add(good, juce::MemoryBlock("abc", 3));
    // The folder "gone" is never created, so b.png's parent does not exist.
    files.add(scratch.get().getChildFile("gone").getChildFile("b.png"), juce::MemoryBlock("def", 3));
    EXPECT_NE(files.commit().indexOf("cannot write"), -1);
    EXPECT_TRUE(tool_test::fileNamesIn(scratch.get()).isEmpty());
}

TEST(StagedFilesTest, ReplacesExistingFilesCompletely)
{
    test_support::ScratchFolder scratch;
    const auto target = scratch.get().getChildFile("a.csv");
    ASSERT_TRUE(target.replaceWithText("a much longer previous content than the new one"));
    ondrel_cli::StagedFiles files;
    files.add(target, juce::MemoryBlock("new", 3));
    EXPECT_TRUE(files.commit().isEmpty());
    EXPECT_EQ(target.loadFileAsString(), "new");
    // After a successful commit only the target is present, with no temporary left beside it.
    EXPECT_EQ(tool_test::fileNamesIn(scratch.get()), juce::StringArray("a.csv"));
}
