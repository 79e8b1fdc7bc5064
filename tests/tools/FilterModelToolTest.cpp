// measure --test-signal --filters on the user's path: the file `signal` writes, played through devices of known
// filters around a known curve, measured by the built program; the preset, the report's test_signal.model and the
// console line must name the device's filters, or refuse a device no filter model explains.
#include "ToolTestSupport.h"

#include "FilterModelPicture.h"
#include "TestSignalPicture.h"
#include "support/FilteredDevice.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The sample rate of every file this test writes, and the rate FilteredDevices::run is given to
// play the signal through the device.
constexpr double kRate = 48000.0;

using tool_test::writtenSignal;

// Plays the tool's own test signal through the device, writes the dry and wet mono files into
// folder, then runs measure with --test-signal and --filters, asking for a preset, a CSV, a JSON
// report and a PNG there. A failed write is recorded with EXPECT and the run still goes ahead, so
// the tool's own error shows in the result.
tool_test::RunResult measure(const FilteredDevices::Device& device, const juce::File& folder)
{
    const auto wet = FilteredDevices::run(device, writtenSignal(), kRate, 1e-4);
    EXPECT_TRUE(tool_test::writeAudio(folder.getChildFile("dry.wav"), { writtenSignal() }, kRate));
    EXPECT_TRUE(tool_test::writeAudio(folder.getChildFile("wet.wav"), { wet }, kRate));
    return tool_test::run({ "measure", "dry.wav", "wet.wav", "--test-signal", "--filters", "-o", "c.tfunc",
                            "--csv=c.csv", "--report=r.json", "--png=c.png" },
                          folder);
}

// The static curve between the filters. It is odd and peaks at 0.9 * tanh(3) ≈ 0.896 for v = 1;
// the 0.9 drops out when the preset is scaled to its peak, as the CSV check further down expects.
double saturation(double v) { return 0.9 * std::tanh(3.0 * v); }

TEST(FilterModelTool, NamesTheFiltersAroundTheCurveAndSavesTheCurveBetweenThem)
{
    test_support::ScratchFolder scratch;
    FilteredDevices::Device device;
    // Each pair is a flag and a corner in Hz. The assertions below read the first input entry as a
    // 720 Hz high-pass, the second as a 5 kHz low-pass, and the single output entry as a 3 kHz
    // low-pass.
    device.input = { { true, 720.0 }, { false, 5000.0 } };
    device.output = { { false, 3000.0 } };
    device.shape = saturation;
    const auto run = measure(device, scratch.get());
    ASSERT_EQ(run.status, 0) << run.err;
    // An exact match on the console wording: 720 is printed as "720 Hz" and 5000 as "5.0 kHz", so
    // any change to that format breaks this line.
    EXPECT_NE(run.out.find("Filter model: before the curve: high-pass 720 Hz, low-pass 5.0 kHz; after it: low-pass 3.0 kHz"),
              std::string::npos)
        << run.out;
    // The filters spread the marker's delay: its quarters disagree, and the tool says how it aligned the steps.
    EXPECT_NE(run.out.find("\nThe marker's quarters disagree on the latency, as filters spread the sweep's delay: the "
                           "steps are aligned at its whole-marker estimate, and the filter model fits its own\nFilter "
                           "model: "),
              std::string::npos)
        << run.out;
    // The report is parsed straight from the file; an unreadable file gives a void var, and every
    // lookup below then fails instead of crashing.
    const auto report = juce::JSON::parse(scratch.get().getChildFile("r.json"));
    const auto model = report["test_signal"]["model"];
    EXPECT_EQ(model["structure"].toString(), "wiener_hammerstein");
    ASSERT_EQ(model["input_filter"].size(), 2);
    EXPECT_EQ(model["input_filter"][0]["type"].toString(), "highpass");
    EXPECT_NEAR(static_cast<double>(model["input_filter"][0]["hz"]), 720.0, 1.0);
    EXPECT_EQ(model["input_filter"][1]["type"].toString(), "lowpass");
    EXPECT_NEAR(static_cast<double>(model["input_filter"][1]["hz"]), 5000.0, 5.0);
    ASSERT_EQ(model["output_filter"].size(), 1);
    EXPECT_NEAR(static_cast<double>(model["output_filter"][0]["hz"]), 3000.0, 3.0);
    EXPECT_NEAR(static_cast<double>(model["latency"]), 3.0, 0.05);
    // The fitted model must explain the wet file to within 1 dB of the noise floor the tool
    // reports.
    EXPECT_LT(static_cast<double>(model["residual_db"]) - static_cast<double>(model["floor_db"]), 1.0);
    // The split margin must exceed 1 dB.
    EXPECT_GT(static_cast<double>(model["split_margin_db"]), 1.0);

    // The preset is the curve itself: tanh(3x) on the 997 Hz axis, scaled to its peak.
    const auto lines = juce::StringArray::fromLines(scratch.get().getChildFile("c.csv").loadFileAsString());
    // Counts the data rows actually compared, so an empty or truncated CSV cannot pass by checking
    // nothing.
    int checked = 0;
    for (const auto& line : lines)
    {
        const auto fields = juce::StringArray::fromTokens(line, ",", "");
        // Skips the header and anything else that is not a number: "input" has letters outside the
        // allowed digits, '-', '.' and 'e', and empty lines have fewer than two fields.
        if (fields.size() < 2 || ! fields[0].containsOnly("-0123456789.e"))
            continue;
        const double x = fields[0].getDoubleValue(), y = fields[1].getDoubleValue();
        // For example, x = 0.5 must give tanh(1.5) / tanh(3) ≈ 0.9051 / 0.9951 ≈ 0.9097, to within
        // 0.002.
        EXPECT_NEAR(y, std::tanh(3.0 * x) / std::tanh(3.0), 0.002) << line;
        ++checked;
    }
    // More than 16000 rows, close to the whole table, must have been compared.
    EXPECT_GT(checked, 16000);
    // The picture gains the model's row: the core and the filters under the test signal's panels.
    const auto picture = juce::ImageFileFormat::loadFrom(scratch.get().getChildFile("c.png"));
    // The model's row is stacked under the test signal's panels, so the height is the sum of the
    // two pictures' fixed heights.
    EXPECT_EQ(picture.getHeight(), ondrel_cli::TestSignalPicture::kHeight + ondrel_cli::FilterModelPicture::kHeight);
    EXPECT_TRUE(scratch.get().getChildFile("c.tfunc").existsAsFile());
}

TEST(FilterModelTool, RefusesACompressorAndKeepsThePlainCurve)
{
    test_support::ScratchFolder scratch;
    FilteredDevices::Device device;
    // The envelope starts at 2/π, the level the gain below is normalised to, so the first samples
    // see a gain of 1.
    double envelope = 2.0 / M_PI;
    // The lambda captures the envelope by reference, so each call changes the state the next call
    // sees: the output depends on past input. The lambda must not outlive this test, and it does
    // not, because measure runs synchronously.
    device.shape = [&envelope](double v) {
        // A one-pole follower of |v| whose per-sample coefficient is 1 - exp(-1 / 19200) ≈ 5.2e-5
        // at 48 kHz.
        envelope += (1.0 - std::exp(-1.0 / (0.1 * 4.0 * kRate))) * (std::fabs(v) - envelope);
        // The drive is scaled by (envelope / (2/π))^(-1/8); if the envelope doubles, the drive
        // falls to 2^(-0.125) ≈ 0.917. The max with 1e-3 keeps pow away from zero.
        return 0.9 * std::tanh(3.0 * v * std::pow(std::max(envelope, 1e-3) / (2.0 / M_PI), -3.0 / 24.0));
    };
    const auto run = measure(device, scratch.get());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Verdict: No filter model explains this device"), std::string::npos) << run.out;
    // When no model fits, the tool falls back to the plain curve of the 0 dBFS 997 Hz step and
    // says so.
    EXPECT_NE(run.out.find("the preset is the 0 dBFS 997 Hz step's curve"), std::string::npos) << run.out;
    const auto model = juce::JSON::parse(scratch.get().getChildFile("r.json"))["test_signal"]["model"];
    EXPECT_EQ(model["structure"].toString(), "none");
    EXPECT_EQ(model["input_filter"].size(), 0);
    EXPECT_EQ(model["output_filter"].size(), 0);
    // The residual must stay at least 6 dB above the floor: the best fit cannot explain this
    // device.
    EXPECT_GT(static_cast<double>(model["residual_db"]) - static_cast<double>(model["floor_db"]), 6.0);
}

TEST(FilterModelTool, FiltersWithoutTheTestSignalIsAUsageError)
{
    test_support::ScratchFolder scratch;
    // One second of a 997 Hz sine at half scale, written as both channels of one stereo file; it
    // is not the test signal.
    std::vector<float> sine(48000);
    for (std::size_t n = 0; n < sine.size(); ++n)
        sine[n] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 997.0 * n / kRate));
    ASSERT_TRUE(tool_test::writeAudio(scratch.get().getChildFile("xy.wav"), { sine, sine }, kRate));
    const auto run = tool_test::run({ "measure", "xy.wav", "--filters", "-o", "c.tfunc" }, scratch.get());
    // Status 2 marks a usage error, and the output path must stay unwritten.
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_NE(run.err.find("--filters fits a model to the test signal"), std::string::npos) << run.err;
    EXPECT_FALSE(scratch.get().getChildFile("c.tfunc").exists());
}
} // namespace
