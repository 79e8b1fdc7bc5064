// measure on recordings that cannot be a measurement and on devices whose output does not follow the input's sign,
// run as a user runs it: each gets its message or verdict, never "the capture looks sound", and a latency that cannot
// be found is never applied.
#include "ToolTestSupport.h"

#include "estimation/SincDelay.h"
#include "estimation/TestSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <regex>
#include <sys/wait.h>

namespace
{
constexpr double kRate = 48000.0;
// 70000 is more than the 65536 samples a 64k capture needs.
constexpr int kSamples = 70000; // enough for a 64k capture
using Shape = std::function<double(double)>;

// fullWave is even, so it keeps no part of its input's sign; tanh3 is odd.
double fullWave(double v) { return std::fabs(v); }
double tanh3(double v) { return std::tanh(3.0 * v); }

struct Recording
{
    std::vector<float> x, y;
};

// Gaussian noise (deviation 0.3) through the device, Y late by whole samples.
Recording noiseThrough(const Shape& shape, int delay)
{
    // A fixed seed makes the noise, and therefore every verdict, reproducible.
    std::mt19937_64 random(11);
    std::normal_distribution<double> gaussian(0.0, 0.3);
    // X reads the source delay samples ahead while Y reads it unshifted, so y[n] = shape(x[n -
    // delay]): Y is late by delay samples.
    std::vector<double> source(static_cast<std::size_t>(kSamples + delay));
    for (auto& v : source)
        v = std::clamp(gaussian(random), -0.99, 0.99);
    Recording r;
    for (int n = 0; n < kSamples; ++n)
    {
        r.x.push_back(static_cast<float>(source[static_cast<std::size_t>(n + delay)]));
        r.y.push_back(static_cast<float>(shape(source[static_cast<std::size_t>(n)])));
    }
    return r;
}

// A 997 Hz sine through the device with no delay; amplitude sets the peak of X.
Recording toneThrough(const Shape& shape, double amplitude = 0.9)
{
    Recording r;
    for (int n = 0; n < kSamples; ++n)
    {
        const double x = amplitude * std::sin(2.0 * M_PI * 997.0 * n / kRate);
        r.x.push_back(static_cast<float>(x));
        r.y.push_back(static_cast<float>(shape(x)));
    }
    return r;
}

// Writes X and Y as mono files and runs measure with a 64k capture and a JSON report; the extra
// arguments go last.
tool_test::RunResult measure(const Recording& r, const juce::File& folder, std::vector<std::string> extra)
{
    EXPECT_TRUE(tool_test::writeAudio(folder.getChildFile("x.wav"), { r.x }, kRate));
    EXPECT_TRUE(tool_test::writeAudio(folder.getChildFile("y.wav"), { r.y }, kRate));
    std::vector<std::string> args { "measure", "x.wav", "y.wav", "--capture=64k", "-o", "c.tfunc", "--report=r.json" };
    args.insert(args.end(), extra.begin(), extra.end());
    return tool_test::run(args, folder);
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(RecordingVerdictTest, AnEvenCurveFindsNoLatencyAndAppliesNone)
{
    test_support::ScratchFolder scratch;
    // For noise that is symmetric about zero, the product v * |v| averages to zero, so X and Y do
    // not correlate at any lag. The run must then fail, point to --latency-x, and write nothing.
    const auto run = measure(noiseThrough(fullWave, 17), scratch.get(), { "--auto-latency" });
    EXPECT_EQ(run.status, ondrel_cli::kExitFailure);
    EXPECT_TRUE(contains(run.err, "no latency found: X and Y correlate at most 0.0")) << run.err;
    EXPECT_TRUE(contains(run.err, "an even curve such as a rectifier")) << run.err;
    EXPECT_TRUE(contains(run.err, "--latency-x")) << run.err;
    EXPECT_FALSE(contains(run.out, "Estimated latency")) << run.out;
    EXPECT_EQ(tool_test::fileNamesIn(scratch.get()), juce::StringArray({ "x.wav", "y.wav" })) << "nothing written";
}

TEST(RecordingVerdictTest, AHalfWaveRectifierStillHasItsLatencyFound)
{
    test_support::ScratchFolder scratch;
    // max(v, 0) = (v + |v|) / 2 keeps half of the input linearly, so the correlation still finds
    // the 17-sample lag.
    const auto run = measure(noiseThrough([](double v) { return std::max(v, 0.0); }, 17), scratch.get(),
                             { "--auto-latency", "--algorithm=Adaptive" });
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(contains(run.out, "Estimated latency of Y against X: 17.00 samples")) << run.out;
    EXPECT_TRUE(contains(run.out, "Verdict: the capture looks sound")) << run.out;
}

TEST(RecordingVerdictTest, AnEvenCurveWithItsLatencySetByHandSaysWhatIsTrueOfItsHarmonics)
{
    test_support::ScratchFolder scratch;
    const auto run = measure(noiseThrough(fullWave, 17), scratch.get(), { "--latency-x=17", "--algorithm=Adaptive" });
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(contains(run.out, "Latency: not estimated, X and Y do not correlate at any lag")) << run.out;
    EXPECT_TRUE(contains(run.out, "Harmonics: the fundamental is nearly absent")) << run.out;
    EXPECT_TRUE(contains(run.out, "the strongest is H2")) << run.out;
    // No "THD" followed by a digit may appear: no THD figure is printed against an absent
    // fundamental.
    EXPECT_FALSE(std::regex_search(run.out, std::regex("THD [0-9]"))) << run.out;
    EXPECT_TRUE(contains(run.out, "Verdict: the capture looks sound")) << "aligned by hand, an even curve is sound\n"
                                                                       << run.out;
    EXPECT_FALSE(contains(run.out, "memory detected")) << "aligned by hand, the rectifier has no memory\n" << run.out;

    const auto report = juce::JSON::parse(scratch.get().getChildFile("r.json").loadFileAsString());
    EXPECT_TRUE(static_cast<bool>(report["latency"]["uncorrelated"]));
    EXPECT_TRUE(report["harmonics"]["thd_percent"].isVoid()) << "no THD against an absent fundamental";
    EXPECT_TRUE(static_cast<bool>(report["harmonics"]["fundamental_absent"]));
    EXPECT_EQ(static_cast<int>(report["harmonics"]["strongest_order"]), 2);
    EXPECT_LT(static_cast<double>(report["harmonics"]["fundamental_db"]), -20.0);
}

TEST(RecordingVerdictTest, RecordingsThatCannotBeAMeasurementGetTheirVerdict)
{
    // A null verdict marks the case whose recording is swapped at run time; its expected first
    // verdict is "X is held flat at its peak".
    struct Case
    {
        const char* name;
        Recording recording;
        const char* verdict;      // the start of the first verdict
        const char* reportKey;    // the recording check that says so in the report
    };
    const auto sound = toneThrough(tanh3);
    // 0.5 * v at amplitude 0.9 peaks at 0.45; multiplied by 3 below, that gives 1.35, which clamps
    // to 1.0, so Y sits at full scale for part of each cycle.
    const auto loud = toneThrough([](double v) { return 0.5 * v; }, 0.9);
    Recording clippedY = loud;
    for (auto& v : clippedY.y)
        v = std::clamp(3.0f * v, -1.0f, 1.0f); // the recorder's gain too high
    // Giving the same file twice is caught as identical signals. Swapping the tanh3 files puts a
    // non-sinusoid in X. Swapping the clipper's noise files puts a signal held flat at ±0.3 in X.
    const Case cases[] = {
        { "X and Y the same file", { sound.x, sound.x }, "X and Y are the same signal", "identical" },
        { "the files swapped", { sound.y, sound.x }, "X strays from its best sinusoid", "swapped" },
        { "a clipper's files swapped", noiseThrough([](double v) { return std::clamp(v, -0.3, 0.3); }, 0),
          nullptr, "swapped" },
        { "Y clipped", clippedY, "Y is held at digital full scale", "y_clipped_samples" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        test_support::ScratchFolder scratch;
        auto recording = c.recording;
        // Exchanges X and Y so that X is the clipped output.
        if (c.verdict == nullptr)
            std::swap(recording.x, recording.y);
        const auto run = measure(recording, scratch.get(), {});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_FALSE(contains(run.out, "the capture looks sound")) << run.out;
        const auto report = juce::JSON::parse(scratch.get().getChildFile("r.json").loadFileAsString());
        // The report's first verdict must also be the one printed after "Verdict: ".
        const auto first = report["verdicts"][0].toString().toStdString();
        EXPECT_TRUE(contains(run.out, "Verdict: " + first)) << run.out;
        // rfind(prefix, 0) == 0 tests that the verdict starts with the expected text.
        EXPECT_TRUE(first.rfind(c.verdict != nullptr ? c.verdict : "X is held flat at its peak", 0) == 0) << first;
        // The report's recording section must set the flag named for this fault.
        EXPECT_TRUE(static_cast<bool>(report["recording"][c.reportKey])) << c.reportKey;
    }

    test_support::ScratchFolder scratch;
    // The same device recorded properly is called sound, so the verdicts above come from the
    // faults and not from the device.
    const auto run = measure(sound, scratch.get(), {});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(contains(run.out, "Verdict: the capture looks sound")) << "the same device, recorded properly\n" << run.out;
}

// The test signal through the device, the wet recording late by delay samples.
struct Files
{
    std::vector<float> dry, wet;
};

Files testSignalThrough(const Shape& shape, double delay)
{
    // The dry file is the generated test signal for 48 kHz. The wet file is the device's shape
    // applied to that signal, delayed by a possibly fractional number of samples through a sinc
    // interpolator.
    const auto layout = Service::TestSignal::layout(kRate);
    Files f;
    f.dry = Service::TestSignal::generate(layout);
    for (const double v : Service::SincDelay::read(f.dry, 0, f.dry.size(), delay))
        f.wet.push_back(static_cast<float>(shape(v)));
    return f;
}

tool_test::RunResult measureSignal(const Files& f, const juce::File& folder)
{
    EXPECT_TRUE(tool_test::writeAudio(folder.getChildFile("dry.wav"), { f.dry }, kRate));
    EXPECT_TRUE(tool_test::writeAudio(folder.getChildFile("wet.wav"), { f.wet }, kRate));
    // The same run as the one above, with --test-signal and without --filters.
    return tool_test::run({ "measure", "dry.wav", "wet.wav", "--test-signal", "-o", "c.tfunc", "--report=r.json" }, folder);
}

TEST(RecordingVerdictTest, TheTestSignalFindsARectifiersLatencyFromItsSecondHarmonic)
{
    test_support::ScratchFolder scratch;
    // A 12.3-sample fractional delay through an even curve: the latency must be read from harmonic
    // 2, within 0.02 samples and with an uncertainty under 0.1.
    const auto run = measureSignal(testSignalThrough(fullWave, 12.3), scratch.get());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(contains(run.out, "Latency from the marker: 12.30")) << run.out;
    EXPECT_TRUE(contains(run.out, "read from the response's harmonic 2")) << run.out;
    EXPECT_TRUE(contains(run.out, "Reference step harmonics: the fundamental is nearly absent")) << run.out;
    const auto section = juce::JSON::parse(scratch.get().getChildFile("r.json").loadFileAsString())["test_signal"];
    EXPECT_NEAR(static_cast<double>(section["latency"]["samples"]), 12.3, 0.02);
    EXPECT_LT(static_cast<double>(section["latency"]["uncertainty"]), 0.1);
    EXPECT_EQ(static_cast<int>(section["latency"]["order"]), 2);
    EXPECT_FALSE(static_cast<bool>(section["memory"])) << "aligned right, a rectifier has no memory\n" << run.out;
}

// The marker refuses a latency its quarters do not agree on and tells the user to set it by hand: one set by hand then
// takes its place, and the report says the marker gave none.
TEST(RecordingVerdictTest, ALatencySetByHandReplacesAMarkerLatencyThatWasRefused)
{
    auto files = testSignalThrough(fullWave, 12.3);
    std::mt19937_64 random(9);
    std::normal_distribution<double> gaussian(0.0, 2.0); // the rectifier's output buried 26 dB under noise
    for (auto& v : files.wet)
        v += static_cast<float>(gaussian(random));

    test_support::ScratchFolder scratch;
    // With the marker's estimate refused, the run fails and tells the user to set the latency by
    // hand.
    const auto refused = measureSignal(files, scratch.get());
    ASSERT_EQ(refused.status, ondrel_cli::kExitFailure) << refused.out;
    EXPECT_TRUE(contains(refused.err, "set it by hand")) << refused.err;

    // The same files, still in the folder, are measured again with the latency given.
    const auto byHand = tool_test::run({ "measure", "dry.wav", "wet.wav", "--test-signal", "--latency-x=12.3", "-o",
                                         "c.tfunc", "--report=r.json" },
                                       scratch.get());
    ASSERT_EQ(byHand.status, 0) << byHand.err;
    EXPECT_TRUE(contains(byHand.out, "Latency set by hand: 12.300 samples (Y late, latency X); the marker gave none: "))
        << byHand.out;
    const auto latency = juce::JSON::parse(scratch.get().getChildFile("r.json").loadFileAsString())["test_signal"]["latency"];
    EXPECT_TRUE(static_cast<bool>(latency["set_by_hand"]));
    // The marker's own latency must be absent, not zero.
    EXPECT_TRUE(latency["marker_samples"].isVoid());
    // Held to 1e-6 because the value is stored as a float.
    EXPECT_NEAR(static_cast<double>(latency["samples"]), 12.3, 1e-6); // a float, as the plug-in's parameter
}

TEST(RecordingVerdictTest, TestSignalRecordingsThatCannotBeAMeasurementAreNeverCalledStatic)
{
    struct Case
    {
        const char* name;
        Files files;
        const char* firstVerdict; // nullptr: the static verdict
    };
    // A half-wave rectifier keeps its fundamental, so its latency comes from order 1, as checked
    // below.
    const auto halfWave = testSignalThrough([](double v) { return std::max(v, 0.0); }, 12.3);
    auto same = halfWave;
    // The wet file replaced by the dry one: the tool must see identical signals.
    same.wet = same.dry;
    // The recorder's gain 4 dB too high: the loudest steps clip at full scale.
    const auto clipped = testSignalThrough([](double v) { return std::clamp(1.6 * std::tanh(v), -1.0, 1.0); }, 12.3);
    const Case cases[] = {
        { "a half-wave rectifier", halfWave, nullptr },
        { "the dry recording given twice", same, "X and Y are the same signal" },
        { "the wet recording clipped", clipped, "Y is held at digital full scale" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        test_support::ScratchFolder scratch;
        const auto run = measureSignal(c.files, scratch.get());
        ASSERT_EQ(run.status, 0) << run.err;
        const auto section = juce::JSON::parse(scratch.get().getChildFile("r.json").loadFileAsString())["test_signal"];
        const auto first = section["verdicts"][0].toString().toStdString();
        EXPECT_TRUE(contains(run.out, "Verdict: " + first)) << run.out;
        if (c.firstVerdict == nullptr)
        {
            // Only this case may be called static, and its latency must still come out at 12.3
            // samples.
            EXPECT_TRUE(static_cast<bool>(section["static"])) << run.out;
            EXPECT_NEAR(static_cast<double>(section["latency"]["samples"]), 12.3, 0.02);
            EXPECT_EQ(static_cast<int>(section["latency"]["order"]), 1) << "a half-wave rectifier keeps its fundamental";
            continue;
        }
        EXPECT_EQ(first.rfind(c.firstVerdict, 0), 0u) << first;
        EXPECT_FALSE(static_cast<bool>(section["static"]));
        // No faulty recording may be called trustworthy.
        EXPECT_FALSE(contains(run.out, "the preset is trustworthy")) << run.out;
    }
}

TEST(RecordingVerdictTest, TheTestSignalsFilesSwappedAreNamedSoAndNothingIsWritten)
{
    const auto f = testSignalThrough(tanh3, 12.0);
    test_support::ScratchFolder scratch;
    // The wet file is passed as dry and the dry as wet: the run must fail, name the swap, and
    // leave only the two inputs in the folder.
    const auto run = measureSignal({ f.wet, f.dry }, scratch.get());
    EXPECT_EQ(run.status, ondrel_cli::kExitFailure);
    EXPECT_TRUE(contains(run.err, "the files are likely swapped")) << run.err;
    EXPECT_EQ(tool_test::fileNamesIn(scratch.get()), juce::StringArray({ "dry.wav", "wet.wav" }));
}
// The built program run as a user runs it, in folder; its status and what it printed.
tool_test::RunResult runProgram(const juce::String& arguments, const juce::File& folder)
{
    const auto out = folder.getChildFile(".stdout"), err = folder.getChildFile(".stderr");
    const auto command = "cd " + folder.getFullPathName().quoted() + " && " + juce::String(ONDREL_DURUD_PROGRAM).quoted()
                         + " " + arguments + " >" + out.getFullPathName().quoted() + " 2>" + err.getFullPathName().quoted()
                         + " </dev/null";
    // std::system returns a wait status: the exit code is taken when the program exited normally,
    // and -1 is used when it was ended some other way.
    const int raw = std::system(command.toRawUTF8());
    tool_test::RunResult run { WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, out.loadFileAsString().toStdString(),
                               err.loadFileAsString().toStdString() };
    // The capture files are removed so that later listings of the folder see only what the program
    // wrote.
    out.deleteFile();
    err.deleteFile();
    return run;
}

TEST(RecordingVerdictTest, TheBuiltProgramMeasuresARectifierThroughItsOwnTestSignal)
{
    test_support::ScratchFolder scratch;
    // The signal command must write one mono file.
    ASSERT_EQ(runProgram("signal -o test.wav", scratch.get()).status, 0);
    const auto written = tool_test::readAudio(scratch.get().getChildFile("test.wav"));
    ASSERT_EQ(written.size(), 1u);
    // The device: a full-wave rectifier 20.25 samples late.
    std::vector<float> wet;
    for (const double v : Service::SincDelay::read(written[0], 0, written[0].size(), 20.25))
        wet.push_back(static_cast<float>(std::fabs(v)));
    ASSERT_TRUE(tool_test::writeAudio(scratch.get().getChildFile("wet.wav"), { wet }, kRate));

    // Run without --test-signal, measure must still read the latency from the marker of its own
    // signal, as the expected lines show.
    const auto measured = runProgram("measure test.wav wet.wav -o r.tfunc", scratch.get());
    ASSERT_EQ(measured.status, 0) << measured.err;
    EXPECT_TRUE(contains(measured.out, "Latency from the marker: 20.250 samples (Y late, used as latency X)"))
        << measured.out;
    EXPECT_TRUE(contains(measured.out, "read from the response's harmonic 2, which carries more of it than the "
                                       "fundamental (an even curve)"))
        << measured.out;

    // The same device measured with noise and --auto-latency: one error line, nothing applied or written.
    const auto noise = noiseThrough(fullWave, 20);
    ASSERT_TRUE(tool_test::writeAudio(scratch.get().getChildFile("x.wav"), { noise.x }, kRate));
    ASSERT_TRUE(tool_test::writeAudio(scratch.get().getChildFile("y.wav"), { noise.y }, kRate));
    const auto guessed = runProgram("measure x.wav y.wav --auto-latency --capture=64k -o plain.tfunc", scratch.get());
    EXPECT_EQ(guessed.status, 1) << guessed.out;
    EXPECT_EQ(guessed.err.rfind("ondrel-durud: error: no latency found", 0), 0u) << guessed.err;
    EXPECT_EQ(guessed.err.find('\n'), guessed.err.size() - 1) << "one line";
    EXPECT_FALSE(scratch.get().getChildFile("plain.tfunc").existsAsFile());
}
} // namespace
