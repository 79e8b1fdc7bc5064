/*
 * Checks the parameter layout the processor offers a host: nine ranged parameters in a fixed
 * order, each with the id, name, range, step, linear skew and default listed in kExpected. It also
 * checks the choice lists behind the four choice parameters and how readIndexParameter treats
 * indices. Choice parameters appear with range 0..n-1 and step 1, so their rows give index bounds
 * and a default index next to the default text.
 */
#include "ProcessorFixture.h"

#include "processor/ParameterIds.h"
#include "processor/ParameterLayout.h"

namespace
{
// Each row describes one parameter. defaultValue is a plain value, which is the index for choices,
// and defaultText is what getCurrentValueAsText shows for it.
struct ExpectedParameter
{
    const char* id;
    const char* name;
    float minimum;
    float maximum;
    float interval;
    float defaultValue;
    const char* defaultText;
};

// The rows are in host order: row i must describe getParameters()[i].
const ExpectedParameter kExpected[] = {
    { "scaleX", "Scale X", -36.0f, 36.0f, 0.01f, 0.0f, "0.00" },
    { "scaleY", "Scale Y", -36.0f, 36.0f, 0.01f, 0.0f, "0.00" },
    { "latencyX", "Latency X", 0.0f, 512.0f, 0.01f, 0.0f, "0.00" },
    { "latencyY", "Latency Y", 0.0f, 512.0f, 0.01f, 0.0f, "0.00" },
    { "smoothing", "Smoothing", 1.0f, 100.0f, 1.0f, 50.0f, "50" },
    { "captureAlgorithm", "Capture Algorithm", 0.0f, 2.0f, 1.0f, 1.0f, "Mean" },
    { "captureLength", "Capture Length", 0.0f, 3.0f, 1.0f, 2.0f, "64k" },
    { "visualizationMode", "Visualization Mode", 0.0f, 1.0f, 1.0f, 0.0f, "tfunc" },
    { "timeWindow", "Time Window", 0.0f, 4.0f, 1.0f, 2.0f, "2k" },
};
} // namespace

using ParametersTest = ProcessorFixture;

TEST_F(ParametersTest, NineParametersInHostOrderWithTheirRangesAndDefaults)
{
    const auto& parameters = processor->getParameters();
    ASSERT_EQ(parameters.size(), 9);

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& expected = kExpected[i];
        SCOPED_TRACE(expected.id);
        // The cast yields nullptr for any parameter that is not a RangedAudioParameter, and the
        // assertion stops that iteration.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*>(parameters[i]);
        ASSERT_NE(parameter, nullptr);
        EXPECT_EQ(parameter->getParameterID(), expected.id);
        EXPECT_EQ(parameter->getName(64), expected.name);
        EXPECT_EQ(parameter->getLabel(), "");
        EXPECT_TRUE(parameter->isAutomatable());
        EXPECT_EQ(parameter->getVersionHint(), 0);

        const auto& range = parameter->getNormalisableRange();
        EXPECT_FLOAT_EQ(range.start, expected.minimum);
        EXPECT_FLOAT_EQ(range.end, expected.maximum);
        EXPECT_FLOAT_EQ(range.interval, expected.interval);
        EXPECT_FLOAT_EQ(range.skew, 1.0f);

        // The default is checked twice: once by mapping the normalised default back to a plain
        // value, and once through the raw value the state holds.
        EXPECT_FLOAT_EQ(parameter->convertFrom0to1(parameter->getDefaultValue()), expected.defaultValue);
        EXPECT_FLOAT_EQ(processor->parameters.getRawParameterValue(expected.id)->load(), expected.defaultValue);
        EXPECT_EQ(parameter->getCurrentValueAsText(), expected.defaultText);
    }
}

TEST_F(ParametersTest, ChoiceTablesMatchTheSampleCountsTheyIndex)
{
    auto* length = dynamic_cast<juce::AudioParameterChoice*>(processor->parameters.getParameter(ParameterIds::captureLength));
    auto* window = dynamic_cast<juce::AudioParameterChoice*>(processor->parameters.getParameter(ParameterIds::timeWindow));
    auto* algorithm = dynamic_cast<juce::AudioParameterChoice*>(processor->parameters.getParameter(ParameterIds::captureAlgorithm));
    auto* mode = dynamic_cast<juce::AudioParameterChoice*>(processor->parameters.getParameter(ParameterIds::visualizationMode));
    ASSERT_TRUE(length && window && algorithm && mode);
    EXPECT_EQ(length->choices, juce::StringArray({ "16k", "32k", "64k", "128k" }));
    // Each choice list must be as long as the table its index selects from, kCaptureLengths or
    // kTimeWindowLengths, so every choice has an entry.
    EXPECT_EQ(static_cast<size_t>(length->choices.size()), kCaptureLengths.size());
    EXPECT_EQ(window->choices, juce::StringArray({ "500", "1k", "2k", "4k", "8k" }));
    EXPECT_EQ(static_cast<size_t>(window->choices.size()), kTimeWindowLengths.size());
    EXPECT_EQ(algorithm->choices, juce::StringArray({ "ODR", "Mean", "Adaptive" }));
    EXPECT_EQ(mode->choices, juce::StringArray({ "tfunc", "time" }));
}

TEST_F(ParametersTest, IndexReadsRoundAndClamp)
{
    auto* length = processor->parameters.getParameter(ParameterIds::captureLength);
    length->setValueNotifyingHost(length->convertTo0to1(3.0f));
    // The stored index is 3. With a limit of 4 it reads back as 3, with a limit of 2 it is clamped
    // to 1, and an unknown id reads as 0.
    EXPECT_EQ(readIndexParameter(processor->parameters, ParameterIds::captureLength, 4), 3);
    EXPECT_EQ(readIndexParameter(processor->parameters, ParameterIds::captureLength, 2), 1);
    EXPECT_EQ(readIndexParameter(processor->parameters, "noSuchParameter", 4), 0);
}
