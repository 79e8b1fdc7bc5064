// measure with the adaptive algorithm as a user runs it: the band's edges in the CSV, its width in the report and its
// shading in the picture; the other algorithms' files stay as they were.
#include "ToolTestSupport.h"

#include "CurvePicture.h"
#include "support/ReviewImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace
{
// The same rate is used to build the sine and to write both files.
constexpr double kRate = 48000.0;

// A 997 Hz sine through a hard clipper, the output with noise of deviation 1e-2.
void writeNoisyClipper(const juce::File& folder)
{
    std::vector<float> x, y;
    // A fixed seed gives the same noisy data on every run.
    std::mt19937 random(3);
    std::normal_distribution<double> noise(0.0, 1e-2);
    for (int n = 0; n < 20000; ++n)
    {
        const double input = std::sin(2.0 * M_PI * 997.0 * n / kRate);
        x.push_back(static_cast<float>(input));
        // The input is doubled and clipped to ±1, then scaled to 0.9, so the peaks reach ±0.9
        // before the noise is added.
        y.push_back(static_cast<float>(0.9 * std::clamp(2.0 * input, -1.0, 1.0) + noise(random)));
    }
    // X and Y are written as separate mono files, which the measure arguments name in turn.
    ASSERT_TRUE(tool_test::writeAudio(folder.getChildFile("x.wav"), { x }, kRate));
    ASSERT_TRUE(tool_test::writeAudio(folder.getChildFile("y.wav"), { y }, kRate));
}

tool_test::RunResult measure(const juce::File& folder, const char* algorithm)
{
    // --capture=16k yields the 16384 data rows the CSV check below counts. The same output names
    // are used for every algorithm, so runs in one folder overwrite each other.
    return tool_test::run({ "measure", "x.wav", "y.wav", "--capture=16k", std::string("--algorithm=") + algorithm, "-o",
                            "c.tfunc", "--csv=c.csv", "--report=r.json", "--png=c.png" },
                          folder);
}
} // namespace

TEST(AdaptiveBandTest, CsvReportAndPictureCarryTheBand)
{
    test_support::ScratchFolder scratch;
    writeNoisyClipper(scratch.get());
    const auto run = measure(scratch.get(), "adaptive");
    ASSERT_EQ(run.status, 0) << run.err;

    const auto report = juce::JSON::parse(scratch.get().getChildFile("r.json").loadFileAsString());
    // The band fields exist only for the adaptive algorithm; the second test checks that the
    // others omit them.
    const double largest = report["band"]["max_half_width"];
    const double mean = report["band"]["mean_half_width"];
    EXPECT_GT(mean, 1e-4);
    EXPECT_LT(mean, 1e-2); // noise 1e-2 per sample, averaged over many
    EXPECT_GE(largest, mean);

    juce::StringArray lines;
    // trimEnd drops the final newline, so the count is the header plus the data rows, with no
    // empty last line.
    lines.addLines(scratch.get().getChildFile("c.csv").loadFileAsString().trimEnd());
    ASSERT_EQ(lines.size(), 16385);
    EXPECT_EQ(lines[0], "input,output,lower,upper");
    double widest = 0.0;
    for (int i = 1; i < lines.size(); ++i)
    {
        // Splitting on commas with no quote characters gives exactly four fields per row.
        const auto fields = juce::StringArray::fromTokens(lines[i], ",", "");
        ASSERT_EQ(fields.size(), 4) << lines[i];
        const double output = fields[1].getDoubleValue();
        const double lower = fields[2].getDoubleValue();
        const double upper = fields[3].getDoubleValue();
        // Each row's output must lie inside its own band.
        ASSERT_TRUE(lower <= output && output <= upper) << lines[i];
        widest = std::max(widest, 0.5 * (upper - lower));
    }
    // The widest half-width found in the CSV must match the report's max_half_width, which ties
    // the two outputs together.
    EXPECT_NEAR(widest, largest, 1e-6);

    const auto image = juce::ImageFileFormat::loadFrom(scratch.get().getChildFile("c.png"));
    ASSERT_TRUE(image.isValid());
    // The picture is only checked for loading; it is saved for review by eye.
    test_support::saveReviewPng(image, "ondrel-durud-review", "measure-adaptive-band");
}

TEST(AdaptiveBandTest, TheOtherAlgorithmsWriteNoBand)
{
    test_support::ScratchFolder scratch;
    writeNoisyClipper(scratch.get());
    // Both algorithms run in the same folder and overwrite the same files, and each is checked
    // right after its own run.
    for (const char* algorithm : { "ODR", "Mean" })
    {
        SCOPED_TRACE(algorithm);
        const auto run = measure(scratch.get(), algorithm);
        ASSERT_EQ(run.status, 0) << run.err;
        const auto report = juce::JSON::parse(scratch.get().getChildFile("r.json").loadFileAsString());
        EXPECT_FALSE(report.hasProperty("band"));
        // Without a band, the CSV header has no lower and upper columns.
        EXPECT_TRUE(scratch.get().getChildFile("c.csv").loadFileAsString().startsWith("input,output\n"));
    }
}
