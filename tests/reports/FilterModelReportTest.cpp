// The filter model in words, shared by the tool's console and the plug-in's card: the card's headline is the tool's
// first line without what the tool's preset holds, and the report's model object says what the tool's --filters writes.
#include "reports/FilterModelReport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using Service::FilterModelReport;
using Service::FilterModelResult;
using Service::FilterSectionType;
using Service::FilterStructure;

// Every case shares these numbers; only the structure and the split margin vary. Filters are set
// only for wienerHammerstein and none, so a staticCurve model has empty input and output lists,
// and its expected headline reads "no filters".
FilterModelResult modelOf(FilterStructure structure, double splitMarginDb)
{
    FilterModelResult m;
    m.success = true;
    m.structure = structure;
    if (structure == FilterStructure::wienerHammerstein || structure == FilterStructure::none)
    {
        m.parameters.input = { { FilterSectionType::highPass, 720.0 }, { FilterSectionType::lowPass, 5000.0 } };
        m.parameters.output = { { FilterSectionType::lowPass, 3000.0 } };
    }
    // These values show rounding in the expected text: latency 3.004 prints as 3.00, residual
    // -103.24 as -103.2 and floor -100.01 as -100.0.
    m.parameters.latency = 3.004;
    m.residualDb = -103.24;
    m.floorDb = -100.01;
    m.splitMarginDb = splitMarginDb;
    m.verdicts = { "first verdict.", "second verdict." };
    return m;
}

TEST(FilterModelReport, TheHeadlineIsTheToolsFirstLineWithoutWhatItsPresetHolds)
{
    // The staticCurve case pairs this NaN margin with a headline that has no split-margin clause
    // at all.
    const double noMargin = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        FilterStructure structure;
        double splitMarginDb;
        const char* headline;
        const char* preset; // what the tool's first line adds after the headline
    };
    // In the none case the best model found goes in parentheses after "none explains the device",
    // with the latency and other figures inside them and a margin of 0.42 shown as 0.4 dB.
    const Case cases[] = {
        { FilterStructure::wienerHammerstein, 57.41,
          "Filter model: before the curve: high-pass 720 Hz, low-pass 5.0 kHz; after it: low-pass 3.0 kHz (latency 3.00 "
          "samples, residual -103.2 dB, noise floor -100.0 dB, split margin 57.4 dB)",
          "; the preset is the curve between the filters" },
        { FilterStructure::staticCurve, noMargin,
          "Filter model: no filters (latency 3.00 samples, residual -103.2 dB, noise floor -100.0 dB)",
          "; the preset is the curve itself" },
        { FilterStructure::none, 0.42,
          "Filter model: none explains the device (the best: before the curve: high-pass 720 Hz, low-pass 5.0 kHz; after "
          "it: low-pass 3.0 kHz; latency 3.00 samples, residual -103.2 dB, noise floor -100.0 dB, split margin 0.4 dB)",
          "; the preset is the 0 dBFS 997 Hz step's curve" },
    };
    for (const auto& c : cases)
    {
        const auto model = modelOf(c.structure, c.splitMarginDb);
        EXPECT_EQ(FilterModelReport::headline(model), c.headline);
        const auto lines = FilterModelReport::lines(model);
        // The assertion stops the case before lines[1] and lines[2] are indexed when the count
        // differs, and the streamed headline names the case that failed.
        ASSERT_EQ(lines.size(), 3) << c.headline;
        // The preset clause depends only on the structure, so each case's first line is its
        // headline with that case's clause appended.
        EXPECT_EQ(lines[0], juce::String(c.headline) + c.preset);
        EXPECT_EQ(lines[1], "Verdict: first verdict.");
        EXPECT_EQ(lines[2], "Verdict: second verdict.");
    }
}

TEST(FilterModelReport, TheModelJoinsTheTestSignalSectionAndNothingElse)
{
    const auto model = modelOf(FilterStructure::wienerHammerstein, 57.41);
    // addTo takes the report's JSON text and returns text. Parsing the result lets the checks look
    // up keys, so key order and spacing in the output do not matter.
    const auto added = juce::JSON::parse(FilterModelReport::addTo("{\"test_signal\": {\"version\": 1}}", model));
    const auto m = added["test_signal"]["model"];
    EXPECT_EQ(m["structure"].toString(), "wiener_hammerstein");
    ASSERT_EQ(m["input_filter"].size(), 2);
    EXPECT_EQ(m["input_filter"][0]["type"].toString(), "highpass");
    EXPECT_EQ(static_cast<double>(m["output_filter"][0]["hz"]), 3000.0);
    // The section's existing version key is still there, so adding the model keeps the section's
    // other contents.
    EXPECT_EQ(static_cast<int>(added["test_signal"]["version"]), 1);
    EXPECT_EQ(m["verdicts"].size(), 2);

    // A refused model's filters are left out; a report without a test_signal section is left as it was.
    const auto refused = juce::JSON::parse(
        FilterModelReport::addTo("{\"test_signal\": {}}", modelOf(FilterStructure::none, 0.42)))["test_signal"]["model"];
    EXPECT_EQ(refused["structure"].toString(), "none");
    // modelOf filled both lists for none, so these empty lists come from the report leaving a
    // refused model's filters out.
    EXPECT_EQ(refused["input_filter"].size(), 0);
    EXPECT_EQ(refused["output_filter"].size(), 0);
    // Without a test_signal section the text comes back exactly as it was given.
    EXPECT_EQ(FilterModelReport::addTo("{\"capture\": {}}", model), "{\"capture\": {}}");
}
} // namespace
