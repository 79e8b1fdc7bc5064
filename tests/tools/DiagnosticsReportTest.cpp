// measure's capture diagnostics as a user sees them: the lines after the written files and the --report JSON,
// for captures with and without each weakness; and the picture that shows a device with memory.
#include "ToolTestSupport.h"

#include "CurvePicture.h"
#include "support/ReviewImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
constexpr int kSamples = 20000; // enough for a 16k capture
constexpr double kRate = 48000.0;

// Clips just below full scale: an output held at exactly full scale reads as a clipped recording.
double clipper(double x) { return std::clamp(1.5 * x, -0.99, 0.99); }

struct Recording
{
    std::vector<float> x, y;
};

Recording record(double frequency, double offset, double amplitude, bool backlash)
{
    Recording r;
    double position = 0.0;
    for (int n = 0; n < kSamples; ++n)
    {
        const double x = offset + amplitude * std::sin(2.0 * M_PI * frequency * n / kRate);
        // Mechanical play of half-width 0.1 in front of the clipper: the output path differs up and down.
        position = backlash ? std::clamp(position, x - 0.1, x + 0.1) : x;
        r.x.push_back(static_cast<float>(x));
        r.y.push_back(static_cast<float>(clipper(position)));
    }
    return r;
}

struct Fixture
{
    const char* name;
    Recording recording;
    bool memory;
    std::vector<const char*> verdicts; // the start of each expected verdict, in order
};

juce::StringArray keysOf(const juce::var& object)
{
    juce::StringArray keys;
    if (auto* o = object.getDynamicObject())
        for (const auto& p : o->getProperties())
            keys.add(p.name.toString());
    return keys;
}

juce::var measureWithReport(const Recording& r, const juce::File& folder, tool_test::RunResult& run,
                            std::vector<std::string> extra = {})
{
    EXPECT_TRUE(tool_test::writeAudio(folder.getChildFile("x.wav"), { r.x }, kRate));
    EXPECT_TRUE(tool_test::writeAudio(folder.getChildFile("y.wav"), { r.y }, kRate));
    // Mean, the algorithm these fixtures' verdicts were set with (the tool's default is Adaptive, which adds "band").
    std::vector<std::string> args { "measure", "x.wav", "y.wav", "--capture=16k", "--algorithm=Mean", "-o", "c.tfunc",
                                    "--report=r.json" };
    args.insert(args.end(), extra.begin(), extra.end());
    run = tool_test::run(args, folder);
    EXPECT_EQ(run.status, 0) << run.err;
    return juce::JSON::parse(folder.getChildFile("r.json").loadFileAsString());
}
} // namespace

TEST(DiagnosticsReportTest, ReportHasExactlyTheDocumentedKeys)
{
    test_support::ScratchFolder scratch;
    tool_test::RunResult run;
    const auto report = measureWithReport(record(997.0, 0.0, 1.0, false), scratch.get(), run, { "--latency-x=1.5" });

    EXPECT_EQ(keysOf(report), juce::StringArray({ "latency", "coverage", "memory", "residual", "harmonics", "recording",
                                                  "verdicts" }));
    EXPECT_EQ(keysOf(report["recording"]), juce::StringArray({ "x_clipped_samples", "y_clipped_samples", "identical",
                                                               "swapped", "x_flat_samples", "y_flat_samples",
                                                               "x_tone_distortion_db", "y_tone_distortion_db" }));
    EXPECT_EQ(keysOf(report["latency"]), juce::StringArray({ "estimated_x", "estimated_y", "inverted", "periodic",
                                                             "uncorrelated", "applied_x", "applied_y" }));
    EXPECT_EQ(keysOf(report["coverage"]), juce::StringArray({ "input_peak_dbfs", "negative", "positive", "bins_filled",
                                                              "distinct_levels", "largest_gap" }));
    EXPECT_EQ(keysOf(report["memory"]), juce::StringArray({ "gap", "detected" }));
    EXPECT_EQ(keysOf(report["residual"]), juce::StringArray({ "snr_db", "noise_db", "variation_db", "bias_db" }));
    EXPECT_EQ(keysOf(report["harmonics"]), juce::StringArray({ "h2_db", "h3_db", "h4_db", "h5_db", "h6_db", "h7_db",
                                                                "h8_db", "h9_db", "thd_percent", "fundamental_db",
                                                                "fundamental_absent", "strongest_order" }));
    EXPECT_TRUE(report["verdicts"].isArray());

    // The recording is not delayed: the estimate says so, and the verdict that the 1.5 applied is wrong.
    EXPECT_NEAR(static_cast<double>(report["latency"]["estimated_x"]), 0.0, 0.02);
    EXPECT_NEAR(static_cast<double>(report["latency"]["estimated_y"]), 0.0, 0.02);
    EXPECT_FALSE(static_cast<bool>(report["latency"]["inverted"]));
    EXPECT_DOUBLE_EQ(static_cast<double>(report["latency"]["applied_x"]), 1.5);
    EXPECT_TRUE(report["verdicts"][0].toString().startsWith("The capture was aligned with latency X 1.50 and Y 0.00, "
                                                            "but the signals line up at latency"))
        << report["verdicts"][0].toString();
    EXPECT_NEAR(static_cast<double>(report["coverage"]["input_peak_dbfs"]), 0.0, 1e-3);
    EXPECT_GT(static_cast<int>(report["coverage"]["distinct_levels"]), 1000);
    // The clipper's odd harmonics dominate; a symmetric curve has next to no even ones.
    EXPECT_GT(static_cast<double>(report["harmonics"]["h3_db"]), static_cast<double>(report["harmonics"]["h2_db"]) + 20.0);
    EXPECT_GT(static_cast<double>(report["harmonics"]["thd_percent"]), 1.0);
}

TEST(DiagnosticsReportTest, VerdictsOfTheFixtures)
{
    const Fixture fixtures[] = {
        { "clipper", record(997.0, 0.0, 1.0, false), false, {} },
        // Hysteresis lags the output like a delay would, so the correlation also finds a latency of almost a sample.
        { "clipper behind backlash", record(997.0, 0.0, 1.0, true), true,
          { "The capture was aligned with latency X 0.00 and Y 0.00, but the signals line up at latency X 0.",
            "The rising and falling curves differ by 15 % of the output range" } },
        { "offset sine", record(997.0, 0.35, 0.65, false), false, { "The negative side reached only 30 % of the peak" } },
        { "1 kHz", record(1000.0, 0.0, 1.0, false), false,
          { "Only 25 input levels were measured: the test tone repeats every 48 samples." } },
        { "3 kHz", record(3000.0, 0.0, 1.0, false), false,
          { "Only 9 input levels were measured: the test tone repeats every 16 samples." } },
    };
    for (const auto& f : fixtures)
    {
        SCOPED_TRACE(f.name);
        test_support::ScratchFolder scratch;
        tool_test::RunResult run;
        const auto report = measureWithReport(f.recording, scratch.get(), run);
        EXPECT_EQ(static_cast<bool>(report["memory"]["detected"]), f.memory);
        const auto* verdicts = report["verdicts"].getArray();
        ASSERT_NE(verdicts, nullptr);
        ASSERT_EQ(verdicts->size(), static_cast<int>(f.verdicts.size())) << juce::JSON::toString(report["verdicts"]);
        for (size_t v = 0; v < f.verdicts.size(); ++v)
        {
            EXPECT_TRUE((*verdicts)[static_cast<int>(v)].toString().startsWith(f.verdicts[v]))
                << (*verdicts)[static_cast<int>(v)].toString();
            EXPECT_NE(run.out.find("Verdict: " + std::string(f.verdicts[v])), std::string::npos) << run.out;
        }
        if (f.verdicts.empty())
        {
            EXPECT_NE(run.out.find("Verdict: the capture looks sound"), std::string::npos) << run.out;
        }

        // One line per diagnostic after the written files.
        const auto written = run.out.rfind("Wrote ");
        for (const char* line : { "\nLatency: ", "\nCoverage: ", "\nMemory: ", "\nResidual: ", "\nHarmonics: " })
            EXPECT_GT(run.out.find(line), written) << line;
    }
}

TEST(DiagnosticsReportTest, PictureShowsAxesAndBothBranchesOfADeviceWithMemory)
{
    test_support::ScratchFolder scratch;
    tool_test::RunResult run;
    const auto backlash = record(997.0, 0.0, 1.0, true);
    measureWithReport(backlash, scratch.get(), run, { "--png=c.png" });
    const auto image = juce::ImageFileFormat::loadFrom(scratch.get().getChildFile("c.png"));
    ASSERT_TRUE(image.isValid());
    test_support::saveReviewPng(image, "ondrel-durud-review", "measure-memory");

    // Along the row through output 0 the falling branch (blue) lies left of the rising one (orange): the plot maps
    // -1..+1 onto the picture less its equal margins.
    const int row = image.getHeight() / 2;
    int orange = -1, blue = -1;
    for (int x = ondrel_cli::CurvePicture::kMargin; x < image.getWidth() - ondrel_cli::CurvePicture::kMargin; ++x)
    {
        const auto c = image.getPixelAt(x, row);
        if (orange < 0 && c.getRed() > 200 && c.getBlue() < 120 && c.getGreen() > 110)
            orange = x;
        if (blue < 0 && c.getBlue() > 200 && c.getRed() < 120)
            blue = x;
    }
    ASSERT_GT(orange, 0);
    ASSERT_GT(blue, 0);
    EXPECT_LT(blue, orange);

    // Tick labels and the axis labels sit in the margins: ink below and left of the plot, none at the far right.
    const auto inkIn = [&](juce::Rectangle<int> area) {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += image.getPixelAt(x, y).getBrightness() > 0.6f ? 1 : 0;
        return count;
    };
    const int m = ondrel_cli::CurvePicture::kMargin;
    EXPECT_GT(inkIn({ m, image.getHeight() - m + 6, image.getWidth() - 2 * m, m - 6 }), 50);
    EXPECT_GT(inkIn({ 0, m, m - 6, image.getHeight() - 2 * m }), 50);
    EXPECT_GT(inkIn({ m, 0, image.getWidth() - 2 * m, 30 }), 50); // the title
}

// A tone whose period is a whole number of samples repeats its few input levels, however the alignment shifts it; a
// tone that never repeats within the capture fills the grid and counts at least one level per filled point (a
// fractional latency used to chain a dense capture into "1 distinct levels").
TEST(DiagnosticsReportTest, DistinctLevelsOfRepeatingTonesAndOfAContinuum)
{
    struct Case
    {
        double frequency;
        const char* latency;
        int levels;   // 0: a continuum
        bool verdict; // the gaps between the levels are wider than the estimation's window
    };
    // Shifted by a fraction, the samples of a period lose the symmetry sin(a) = sin(pi - a) that pairs them, except
    // at exactly half a sample, where they pair up again around the peak between two samples. The verdict still
    // follows the largest gap alone: 48 interleaved levels of 1 kHz leave none wider than the window.
    const Case cases[] = {
        { 1000.0, "0", 25, true }, { 1000.0, "0.83", 48, false }, { 1000.0, "2.5", 24, true },
        { 3000.0, "0", 9, true },  { 3000.0, "0.83", 16, true },  { 3000.0, "2.5", 8, true },
        { 997.0, "0", 0, false },  { 997.0, "0.83", 0, false },   { 997.0, "2.5", 0, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.frequency) + " Hz at latency X " + c.latency);
        test_support::ScratchFolder scratch;
        tool_test::RunResult run;
        const auto report = measureWithReport(record(c.frequency, 0.0, 1.0, false), scratch.get(), run,
                                              { std::string("--latency-x=") + c.latency });
        const int levels = report["coverage"]["distinct_levels"];
        const double filled = report["coverage"]["bins_filled"];
        if (c.levels > 0)
        {
            EXPECT_EQ(levels, c.levels);
        }
        else
        {
            EXPECT_GE(levels, static_cast<int>(std::lround(filled * 16384.0)));
        }
        const auto verdict = run.out.find("Only " + std::to_string(levels) + " input levels were measured");
        EXPECT_EQ(verdict != std::string::npos, c.verdict) << run.out;
    }
}

// With a repeating tone a delay and hysteresis both show as a loop that a latency closes: after --auto-latency the
// capture must not be called sound, whether the device delays (tanh 0.83 samples late) or has play (backlash);
// a signal that does not repeat pins the delay down, and its capture is sound.
TEST(DiagnosticsReportTest, ALoopClosedByAToneLatencyIsNotCalledSound)
{
    struct Case
    {
        const char* name;
        bool tone;     // 997 Hz, else the multi-tone
        bool backlash; // play of half-width 0.1 in front of the clipper, else a delay of 0.83 samples
        bool warned;
    };
    const Case cases[] = {
        { "delayed tone", true, false, true },
        { "tone through backlash", true, true, true },
        { "delayed multi-tone", false, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto source = [&](double n) {
            return c.tone ? std::sin(2.0 * M_PI * 997.0 * n / kRate) : tool_test::multiTone(n);
        };
        Recording r;
        double position = 0.0;
        for (int n = 0; n < kSamples; ++n)
        {
            const double x = source(n);
            position = c.backlash ? std::clamp(position, x - 0.1, x + 0.1) : source(n - 0.83);
            r.x.push_back(static_cast<float>(x));
            r.y.push_back(static_cast<float>(clipper(position)));
        }
        test_support::ScratchFolder scratch;
        tool_test::RunResult run;
        const auto report = measureWithReport(r, scratch.get(), run, { "--auto-latency" });
        const bool warned = run.out.find("Verdict: A single tone cannot tell a delay from hysteresis") != std::string::npos;
        EXPECT_EQ(warned, c.warned) << run.out;
        EXPECT_EQ(run.out.find("(ondrel-durud signal, then measure --test-signal)") != std::string::npos, c.warned);
        EXPECT_EQ(run.out.find("the capture looks sound") == std::string::npos, c.warned) << run.out;
        EXPECT_FALSE(static_cast<bool>(report["memory"]["detected"]) && ! c.backlash);
    }
}

// A deterministic curve the fit cannot follow is not noise: the verdict names the fit and the algorithm that follows
// it, and that algorithm's residual is far better.
TEST(DiagnosticsReportTest, ResidualVerdictBlamesTheFitNotNoise)
{
    Recording r;
    for (int n = 0; n < kSamples; ++n)
    {
        const double x = std::sin(2.0 * M_PI * 997.0 * n / kRate);
        const double u = 2.5 * x; // a wave-wrapper: 2.5 x wrapped into -1..+1
        r.x.push_back(static_cast<float>(x));
        r.y.push_back(static_cast<float>(u - 2.0 * std::round(u / 2.0)));
    }
    test_support::ScratchFolder scratch;
    tool_test::RunResult run;
    const auto mean = measureWithReport(r, scratch.get(), run, { "--algorithm=Mean" });
    const auto* verdicts = mean["verdicts"].getArray();
    ASSERT_NE(verdicts, nullptr);
    const auto has = [&](const char* text) {
        return std::any_of(verdicts->begin(), verdicts->end(), [&](const juce::var& v) { return v.toString().contains(text); });
    };
    EXPECT_TRUE(has("not noise, but a fit that cannot follow this curve's steep parts or jumps")) << run.out;
    EXPECT_FALSE(has("noise dominates")) << run.out;
    EXPECT_GT(static_cast<double>(mean["residual"]["noise_db"]), static_cast<double>(mean["residual"]["bias_db"]) + 20.0);

    const auto adaptive = measureWithReport(r, scratch.get(), run, { "--algorithm=Adaptive" });
    EXPECT_GT(static_cast<double>(adaptive["residual"]["snr_db"]), static_cast<double>(mean["residual"]["snr_db"]) + 10.0);
}
