// Files the tool writes read back with the plug-in's preset reader, and inspect describes presets correctly,
// including older and resampled ones it did not write.
#include "ToolTestSupport.h"

#include "CurvePicture.h"
#include "DemoDevice.h"
#include "Inspection.h"

#include "presets/PresetSerializationService.h"
#include "presets/ValueTreeReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
// A version 3 preset as older writers stored it: 64-bit doubles under "data", uncompressed.
juce::MemoryBlock legacyPreset(const std::vector<double>& values, const juce::String& artist)
{
    // Builds the tree layout the readers expect: a "Preset" root with formatVersion 3, a
    // "metadata" child holding the artist, and a "transferFunction" child holding the table size
    // and a "baseLayer" of raw samples.
    juce::ValueTree root("Preset");
    root.setProperty("formatVersion", 3, nullptr);
    juce::ValueTree metadata("metadata");
    metadata.setProperty("artist", artist, nullptr);
    root.appendChild(metadata, nullptr);
    juce::ValueTree transfer("transferFunction");
    // The table size is the vector's own length, so the 4-point and 1-point cases keep their short
    // sizes in the file.
    transfer.setProperty("tableSize", static_cast<int>(values.size()), nullptr);
    juce::ValueTree layer("baseLayer");
    layer.setProperty("compression", "none", nullptr);
    // The block holds the doubles' bytes in the host's byte order, uncompressed, as "compression"
    // = "none" declares.
    layer.setProperty("data", juce::var(juce::MemoryBlock(values.data(), values.size() * sizeof(double))), nullptr);
    transfer.appendChild(layer, nullptr);
    root.appendChild(transfer, nullptr);
    juce::MemoryOutputStream out;
    // The tree is written in JUCE's binary ValueTree format and returned as bytes; the caller
    // writes them to disk.
    root.writeToStream(out);
    return out.getMemoryBlock();
}

// Returns the trimmed text after the first colon of the first line that starts with "name:", or
// "(missing)" so that a failed EXPECT_EQ shows a readable value. Matching on the name plus its
// colon keeps a field from being taken for another field that shares its prefix.
juce::String field(const std::string& report, const char* name)
{
    juce::StringArray lines;
    lines.addLines(juce::String(report));
    for (const auto& line : lines)
        if (line.startsWith(juce::String(name) + ":"))
            return line.fromFirstOccurrenceOf(":", false, false).trim();
    return "(missing)";
}
} // namespace

TEST(InspectTest, MeasuredFileReadsBackAndIsReportedCorrectly)
{
    test_support::ScratchFolder scratch;
    std::vector<float> x, y;
    ondrel_cli::DemoDevice::record(x, y);
    // Negating Y makes the measured curve fall, so the test covers the falling case: the table
    // must run from about +1 down to about -1.
    for (auto& v : y)
        v = -v; // a falling curve
    ASSERT_TRUE(tool_test::writeAudio(scratch.get().getChildFile("xy.wav"), { x, y }, 48000.0));

    const auto measured = tool_test::run({ "measure", "xy.wav", "--artist=Ada Lovelace", "-o", "c.tfunc", "--smoothing=10" }, scratch.get());
    ASSERT_EQ(measured.status, 0) << measured.err;

    juce::MemoryBlock bytes;
    ASSERT_TRUE(scratch.get().getChildFile("c.tfunc").loadFileAsData(bytes));
    // The preset goes through the plug-in's own reading path: the bytes are parsed into a tree,
    // then read by the V3 deserialiser, even though inspect reports the file as format version 5.
    const auto tree = Service::readValueTreeSafely(bytes.getData(), bytes.getSize());
    const auto read = Service::PresetSerializationService::deserializeV3FromTree(tree);
    ASSERT_TRUE(read.success) << read.errorMessage;
    EXPECT_EQ(tree.getChildWithName("metadata").getProperty("artist").toString(), "Ada Lovelace");
    // The minimum and maximum are taken from the decoded table, so inspect's printed values must
    // agree with the plug-in's reading of the file.
    const auto [low, high] = std::minmax_element(read.table.begin(), read.table.end());
    EXPECT_NEAR(read.table.front(), 1.0, 0.01); // the inverted clipper
    EXPECT_NEAR(read.table.back(), -1.0, 0.01);

    const auto inspected = tool_test::run({ "inspect", "c.tfunc", "--png=c.png" }, scratch.get());
    ASSERT_EQ(inspected.status, 0) << inspected.err;
    EXPECT_EQ(field(inspected.out, "Format version"), "5");
    EXPECT_EQ(field(inspected.out, "Artist"), "Ada Lovelace");
    EXPECT_EQ(field(inspected.out, "Table size"), "16384 points");
    // juce::String(double, 6) prints six decimal places, so inspect must use the same format for
    // its output to compare equal.
    EXPECT_EQ(field(inspected.out, "Minimum"), juce::String(*low, 6));
    EXPECT_EQ(field(inspected.out, "Maximum"), juce::String(*high, 6));
    EXPECT_EQ(field(inspected.out, "Monotonic"), "yes (falling)");

    // The picture: the plot's size, the trace through the centre, background away from it.
    const auto image = juce::ImageFileFormat::loadFrom(scratch.get().getChildFile("c.png"));
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.getWidth(), ondrel_cli::CurvePicture::kWidth);
    EXPECT_EQ(image.getHeight(), ondrel_cli::CurvePicture::kHeight);
    const auto centre = image.getPixelAt(image.getWidth() / 2, image.getHeight() / 2);
    // Image y grows downward, so (w/4, 3h/4) lies at a negative input in the lower half; a falling
    // curve is high there, which leaves that pixel as background.
    const auto empty = image.getPixelAt(image.getWidth() / 4, image.getHeight() * 3 / 4); // a falling curve stays clear
    // The trace must be brighter than the background by more than 0.2 on JUCE's 0 to 1 brightness
    // scale.
    EXPECT_GT(centre.getBrightness(), empty.getBrightness() + 0.2f);
}

// One legacy preset: the test name, the doubles written to the file, and the exact "Monotonic" and
// "Table size" texts inspect must print for it.
struct LegacyCase
{
    const char* name;
    std::vector<double> values;
    const char* monotonic;
    const char* tableSize;
};

class InspectLegacyTest : public ::testing::TestWithParam<LegacyCase>
{
};

TEST_P(InspectLegacyTest, ReportsOlderPresets)
{
    const auto& c = GetParam();
    test_support::ScratchFolder scratch;
    // An empty artist string must be reported as "(none)".
    const auto bytes = legacyPreset(c.values, "");
    ASSERT_TRUE(scratch.get().getChildFile("old.tfunc").replaceWithData(bytes.getData(), bytes.getSize()));

    const auto result = tool_test::run({ "inspect", "old.tfunc" }, scratch.get());
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(field(result.out, "Format version"), "3");
    EXPECT_EQ(field(result.out, "Artist"), "(none)");
    EXPECT_EQ(field(result.out, "Table size"), c.tableSize);
    const auto [low, high] = std::minmax_element(c.values.begin(), c.values.end());
    EXPECT_EQ(field(result.out, "Minimum"), juce::String(*low, 6));
    EXPECT_EQ(field(result.out, "Maximum"), juce::String(*high, 6));
    EXPECT_EQ(field(result.out, "Monotonic"), c.monotonic);
}

INSTANTIATE_TEST_SUITE_P(
    Presets, InspectLegacyTest,
    ::testing::Values(LegacyCase { "Rising", { -0.5, -0.5, 0.0, 0.75 }, "yes (rising)", "4 points (read as 16384)" },
                      LegacyCase { "Constant", { 0.25 }, "yes (rising)", "1 points (read as 16384)" },
                      // A full table rising to bin 10000, then falling: the first fall is at bin 10001.
                      LegacyCase { "Reversing", [] {
                                      // The values rise linearly to 1.0 at bin 10000, then fall.
                                      // Bin 10001 maps to input 10001 * 2 / 16383 - 1 = 20002 /
                                      // 16383 - 1 ≈ 0.2209, which is the first reversal inspect
                                      // must name.
                                      std::vector<double> v(16384);
                                      for (size_t i = 0; i < v.size(); ++i)
                                          v[i] = i <= 10000 ? i / 10000.0 : 1.0 - (i - 10000.0) / 10000.0;
                                      return v;
                                  }(),
                                   "no (first reversal at input 0.2209)", "16384 points" },
                      // A hard limiter's fit: flat stretches that wobble by up to 2e-5 are still monotonic, and the
                      // output says what was ignored.
                      LegacyCase { "LimiterRipple", [] {
                                      std::vector<double> v(16384);
                                      for (size_t i = 0; i < v.size(); ++i)
                                      {
                                          // Maps bin 0 to input -1 and bin 16383 to +1.
                                          const double x = i * 2.0 / 16383.0 - 1.0;
                                          // Slope 2, clamped: the curve is flat at ±1 wherever |x|
                                          // > 0.5.
                                          v[i] = std::clamp(2.0 * x, -1.0, 1.0);
                                          if (std::fabs(x) > 0.5)
                                              v[i] -= (i % 3 == 0 ? 2e-5 : 5e-9) * (x > 0.0 ? 1.0 : -1.0);
                                      }
                                      return v;
                                  }(),
                                   "yes (rising; reversals up to 2.0e-05 of the peak ignored, under the tolerance of "
                                   "1.0e-03 that float rounding and the smoothing stay below)",
                                   "16384 points" },
                      // A dip of 0.5 % of the peak is a real reversal: it starts after the top of the first rise.
                      LegacyCase { "SmallFold", [] {
                                      // The values rise to 1.0 at bin 12000. Over the remaining
                                      // 4383 bins, half a sine then dips the curve to 0.995 and
                                      // back. The first fall is at bin 12001, which maps to 24002
                                      // / 16383 - 1 ≈ 0.4651.
                                      std::vector<double> v(16384);
                                      for (size_t i = 0; i < v.size(); ++i)
                                          v[i] = i <= 12000 ? i / 12000.0 : 1.0 - 0.005 * std::sin((i - 12000.0) / 4383.0 * 3.14159);
                                      return v;
                                  }(),
                                   "no (first reversal at input 0.4651)", "16384 points" }),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });
