// The test-signal file the plug-in writes: the same bytes as `ondrel-durud signal`, step durations the tool accepts,
// and a file name that says the rate and step duration.
#include "ProgramRun.h"

#include "estimation/TestSignal.h"
#include "reports/TestSignalFile.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

namespace
{
using Service::TestSignalFile;

// One parameter set: the rate and step length passed in-process, and the command-line options that
// should make the tool write the same file.
struct SignalCase
{
    double rate;
    double stepSeconds;
    const char* options; // what `signal` is given for them; none: its defaults
};

// gtest uses this to print a failing parameter readably instead of as raw bytes.
void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.rate << " Hz, " << c.stepSeconds << " s per step"; }

class TestSignalFileBytesTest : public ::testing::TestWithParam<SignalCase>
{
};

TEST_P(TestSignalFileBytesTest, BytesAreWhatTheToolWrites)
{
    const auto& c = GetParam();
    test_support::ScratchFolder scratch;
    // The tool writes into a fresh scratch folder. Its exit status must be 0 before any bytes are
    // compared, and its stderr is shown if not.
    const auto run = reports_test::runProgram(juce::String("signal -o signal.wav ") + c.options, scratch.get());
    ASSERT_EQ(run.status, 0) << run.err;

    juce::MemoryBlock written;
    ASSERT_TRUE(scratch.get().getChildFile("signal.wav").loadFileAsData(written));
    const auto bytes = TestSignalFile::wavBytes(c.rate, c.stepSeconds);
    // A WAV file's canonical header is 44 bytes, so a larger file carries samples.
    ASSERT_GT(bytes.getSize(), 44u);
    // The sizes are checked on their own, so a length mismatch reports both sizes apart from the
    // content check.
    EXPECT_EQ(bytes.getSize(), written.getSize());
    // The lambda walks up to the shorter length and reports the first differing byte. If one file
    // is a prefix of the other, it reports the shorter length.
    EXPECT_TRUE(bytes == written) << "first difference at byte "
                                  << [&] {
                                         const auto n = std::min(bytes.getSize(), written.getSize());
                                         size_t i = 0;
                                         while (i < n && bytes[i] == written[i])
                                             ++i;
                                         return i;
                                     }();
}

// The first case passes no options, so it checks that 48000 Hz and kDefaultStepSeconds are what
// `signal` uses by default. The name generator turns 44100 Hz with 3.0 s into "Rate44100Step30".
// lround makes 2.5 give 25 even if the product lands just under it.
INSTANTIATE_TEST_SUITE_P(RatesAndSteps, TestSignalFileBytesTest,
                         ::testing::Values(SignalCase { 48000.0, Service::TestSignal::kDefaultStepSeconds, "" },
                                           SignalCase { 44100.0, 3.0, "--rate=44100 --seconds-per-step=3" },
                                           SignalCase { 96000.0, 2.5, "--rate=96000 --seconds-per-step=2.5" }),
                         [](const ::testing::TestParamInfo<SignalCase>& named) {
                             // "Rate96000Step25": the rate and the step in tenths of a second.
                             return "Rate" + std::to_string(static_cast<int>(named.param.rate)) + "Step"
                                    + std::to_string(static_cast<int>(std::lround(named.param.stepSeconds * 10.0)));
                         });

TEST(TestSignalFileTest, EveryStepChoiceIsOneTheToolAccepts)
{
    const auto choices = TestSignalFile::stepSecondsChoices();
    // Being sorted and having no equal neighbours together mean the choices strictly increase,
    // starting from the default.
    ASSERT_GE(choices.size(), 2u);
    EXPECT_EQ(choices.front(), Service::TestSignal::kDefaultStepSeconds);
    EXPECT_TRUE(std::is_sorted(choices.begin(), choices.end()));
    EXPECT_EQ(std::adjacent_find(choices.begin(), choices.end()), choices.end());

    test_support::ScratchFolder scratch;
    for (const double seconds : choices)
    {
        // juce::String(seconds) writes the number as the tool will parse it. With -q, an empty
        // stderr shows the tool printed no complaint as well as exiting with 0.
        const auto run = reports_test::runProgram("signal -q --rate=44100 -o s.wav --seconds-per-step=" + juce::String(seconds),
                                                  scratch.get());
        EXPECT_EQ(run.status, 0) << seconds << " s: " << run.err;
        EXPECT_EQ(run.err, "") << seconds << " s";
    }
    // The tool's own limits bound the menu: just outside them is refused, so the check above can fail.
    for (const double seconds : { Service::TestSignal::kMinStepSeconds - 0.1, Service::TestSignal::kMaxStepSeconds + 0.1 })
        EXPECT_EQ(reports_test::runProgram("signal -q -o s.wav --seconds-per-step=" + juce::String(seconds, 1), scratch.get())
                      .status,
                  2)
            << seconds << " s";
}

// Worked through: 9 × 2 + 4.37 = 22.37 shows as 22.4, 9 × 2.5 + 4.37 = 26.87 as 26.9, and 9 × 10 +
// 4.37 = 94.37 as 94.4. Whole steps print without a decimal ("2 s", not "2.0 s").
TEST(TestSignalFileTest, ChoiceTextSaysStepAndWholeLengthInTenths)
{
    // The signal lasts 4.37 s more than its nine steps at every rate (README: 22.4 s in all at the default).
    const struct
    {
        double rate;
        double stepSeconds;
        const char* text;
    } cases[] = {
        { 48000.0, 2.0, "2 s per step, 22.4 s in all" },
        { 48000.0, 3.0, "3 s per step, 31.4 s in all" },
        { 48000.0, 10.0, "10 s per step, 94.4 s in all" },
        { 96000.0, 2.5, "2.5 s per step, 26.9 s in all" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TestSignalFile::choiceText(c.rate, c.stepSeconds), c.text);
}

// The rate is written as whole hertz, and the step drops trailing zeros: 2.0 gives "2s", 2.5 gives
// "2.5s".
TEST(TestSignalFileTest, FileNameSaysRateAndStep)
{
    const struct
    {
        double rate;
        double stepSeconds;
        const char* name;
    } cases[] = {
        { 48000.0, 2.0, "ondrel-test-signal-48000Hz-2s.wav" },
        { 44100.0, 2.5, "ondrel-test-signal-44100Hz-2.5s.wav" },
        { 96000.0, 10.0, "ondrel-test-signal-96000Hz-10s.wav" },
        { 88200.0, 3.0, "ondrel-test-signal-88200Hz-3s.wav" },
    };
    for (const auto& c : cases)
    {
        const auto name = TestSignalFile::fileName(c.rate, c.stepSeconds);
        EXPECT_EQ(name, c.name);
        // createLegalFileName returning the name unchanged shows it has nothing JUCE would
        // replace, the dot in "2.5s" included.
        EXPECT_EQ(juce::File::createLegalFileName(name), name);
    }
}
} // namespace
