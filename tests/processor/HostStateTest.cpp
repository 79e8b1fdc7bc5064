/*
 * Tests the processor's host state hooks. getStateInformation appends a PARAMETERS tree, holding
 * one PARAM child with id and value per parameter, to the caller's block, and setStateInformation
 * reads such a tree back. Helpers fetch the state block, list every parameter's display text for
 * whole-state comparison, and set a parameter by its plain value. The cases cover defaults, a
 * round trip into a new instance, stored choice indices, bytes that are not a tree, missing
 * children, independence from curve and history, and fuzzed or forged input.
 */
#include "ProcessorFixture.h"

#include "processor/ParameterIds.h"

namespace
{
juce::MemoryBlock stateOf(PluginAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return block;
}

// Texts are collected in getParameters order, so two lists compare the whole state as a host would
// display it.
juce::StringArray parameterTexts(PluginAudioProcessor& processor)
{
    juce::StringArray texts;
    for (auto* parameter : processor.getParameters())
        texts.add(parameter->getCurrentValueAsText());
    return texts;
}

void setPlain(PluginAudioProcessor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.parameters.getParameter(id);
    // convertTo0to1 maps the plain value into the parameter's normalised range, and
    // setValueNotifyingHost applies it and notifies listeners.
    parameter->setValueNotifyingHost(parameter->convertTo0to1(plainValue));
}
} // namespace

using HostStateTest = ProcessorFixture;

TEST_F(HostStateTest, FreshStateIsTheParameterTreeWithDefaults)
{
    const auto block = stateOf(*processor);
    const auto tree = juce::ValueTree::readFromData(block.getData(), block.getSize());
    ASSERT_TRUE(tree.hasType("PARAMETERS"));
    // There are nine children, one per parameter, in the order of the table below. Values are
    // stored as plain values, for example smoothing 50, and choice parameters as their index.
    ASSERT_EQ(tree.getNumChildren(), 9);

    const std::pair<const char*, double> expected[] = {
        { "scaleX", 0.0 },   { "scaleY", 0.0 },           { "latencyX", 0.0 },         { "latencyY", 0.0 },   { "smoothing", 50.0 },
        { "captureAlgorithm", 1.0 }, { "captureLength", 2.0 }, { "visualizationMode", 0.0 }, { "timeWindow", 2.0 },
    };
    for (int i = 0; i < 9; ++i)
    {
        const auto child = tree.getChild(i);
        EXPECT_TRUE(child.hasType("PARAM"));
        EXPECT_EQ(child["id"].toString(), expected[i].first);
        EXPECT_EQ(static_cast<double>(child["value"]), expected[i].second) << expected[i].first;
    }
}

TEST_F(HostStateTest, StateIsAppendedToWhatTheBlockHolds)
{
    // The block already holds 10 bytes. The state must follow them and leave them intact, which is
    // why the tree is read from offset 10.
    juce::MemoryBlock block("0123456789", 10);
    processor->getStateInformation(block);
    ASSERT_GT(block.getSize(), 10u);
    EXPECT_EQ(std::memcmp(block.getData(), "0123456789", 10), 0);
    const auto tree = juce::ValueTree::readFromData(static_cast<const char*>(block.getData()) + 10, block.getSize() - 10);
    EXPECT_TRUE(tree.hasType("PARAMETERS"));
}

TEST_F(HostStateTest, RoundTripRestoresEveryParameterIntoANewInstance)
{
    setPlain(*processor, ParameterIds::scaleX, -12.5f);
    setPlain(*processor, ParameterIds::latencyY, 3.25f);
    setPlain(*processor, ParameterIds::smoothing, 17.0f);
    setPlain(*processor, ParameterIds::captureAlgorithm, 0.0f);
    setPlain(*processor, ParameterIds::captureLength, 3.0f);
    setPlain(*processor, ParameterIds::timeWindow, 4.0f);
    const auto block = stateOf(*processor);

    // The defaults are captured first, so the inequality check shows that the restore actually
    // changed something.
    PluginAudioProcessor restored;
    const auto defaults = parameterTexts(restored);
    restored.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
    EXPECT_EQ(parameterTexts(restored), parameterTexts(*processor));
    EXPECT_NE(parameterTexts(restored), defaults);
    // Restoring state must not leave an undoable step behind.
    EXPECT_FALSE(restored.undoManager.canUndo());
}

// The tree stores a choice as its index, so a state saved before "Adaptive" was appended restores the same
// algorithm. A host's own record of the parameter is normalised instead: with three choices, 1.0 is "Adaptive".
TEST_F(HostStateTest, StoredAlgorithmChoicesRestoreTheSameAlgorithm)
{
    struct Case
    {
        float storedIndex;
        const char* text;
    };
    // Before each restore, the new instance is put on a different algorithm: 2 when the stored
    // index is 0, otherwise 0. A restore that did nothing would then show the wrong text.
    for (const Case& c : { Case { 0.0f, "ODR" }, Case { 1.0f, "Mean" }, Case { 2.0f, "Adaptive" } })
    {
        SCOPED_TRACE(c.text);
        auto tree = processor->parameters.copyState();
        // Only the copied tree is edited; the fixture's processor keeps its own value.
        tree.getChildWithProperty("id", ParameterIds::captureAlgorithm).setProperty("value", c.storedIndex, nullptr);
        juce::MemoryOutputStream stream;
        tree.writeToStream(stream);

        PluginAudioProcessor restored;
        setPlain(restored, ParameterIds::captureAlgorithm, c.storedIndex == 0.0f ? 2.0f : 0.0f);
        restored.setStateInformation(stream.getData(), static_cast<int>(stream.getDataSize()));
        auto* algorithm = restored.parameters.getParameter(ParameterIds::captureAlgorithm);
        EXPECT_EQ(algorithm->getCurrentValueAsText(), c.text);
    }

    auto* algorithm = processor->parameters.getParameter(ParameterIds::captureAlgorithm);
    // getText takes normalised values, and with three choices 0.0, 0.5 and 1.0 map to indices 0, 1
    // and 2.
    EXPECT_EQ(algorithm->getText(0.0f, 64), "ODR");
    EXPECT_EQ(algorithm->getText(0.5f, 64), "Mean");
    EXPECT_EQ(algorithm->getText(1.0f, 64), "Adaptive");
}

TEST_F(HostStateTest, BytesThatAreNotATreeChangeNothing)
{
    setPlain(*processor, ParameterIds::smoothing, 80.0f);
    const auto before = parameterTexts(*processor);

    // The calls pass a null pointer with size 0, a zero size, all seven bytes, and a negative
    // size. None of them may change any parameter.
    const unsigned char zeroFirst[] = { 0, 'P', 'A', 'R', 0, 1, 2 };
    processor->setStateInformation(nullptr, 0);
    processor->setStateInformation(zeroFirst, 0);
    processor->setStateInformation(zeroFirst, sizeof(zeroFirst));
    processor->setStateInformation(zeroFirst, -5);
    EXPECT_EQ(parameterTexts(*processor), before);
}

TEST_F(HostStateTest, ParametersMissingFromTheTreeTakeTheirDefaults)
{
    setPlain(*processor, ParameterIds::smoothing, 80.0f);
    setPlain(*processor, ParameterIds::latencyX, 9.0f);

    auto tree = processor->parameters.copyState();
    // With smoothing's child removed, the restore sets smoothing back to its default of 50, while
    // latencyX keeps the 9 stored in the tree.
    tree.removeChild(tree.getChildWithProperty("id", ParameterIds::smoothing), nullptr);
    juce::MemoryOutputStream stream;
    tree.writeToStream(stream);
    processor->setStateInformation(stream.getData(), static_cast<int>(stream.getDataSize()));

    EXPECT_FLOAT_EQ(processor->parameters.getRawParameterValue(ParameterIds::smoothing)->load(), 50.0f);
    EXPECT_FLOAT_EQ(processor->parameters.getRawParameterValue(ParameterIds::latencyX)->load(), 9.0f);
}

TEST_F(HostStateTest, StateDoesNotTouchTheCurveOrTheHistory)
{
    // A curve slot and a history pair are set before a save and restore cycle. Because the state
    // covers only parameters, both must survive it.
    processor->transferFunction.values[5].store(0.25);
    processor->historyBuffer.push(1.0, 2.0);
    const auto block = stateOf(*processor);
    processor->setStateInformation(block.getData(), static_cast<int>(block.getSize()));
    EXPECT_EQ(processor->transferFunction.values[5].load(), 0.25);
    EXPECT_EQ(processor->historyBuffer.getTotalWritten(), 1);
}

// Damaged host state (flipped bytes, every truncation, forged counts) must never crash, hang or exhaust memory;
// whatever is accepted leaves every parameter inside its range.
TEST_F(HostStateTest, CorruptedStateNeverCrashes)
{
    setPlain(*processor, ParameterIds::smoothing, 33.0f);
    const auto valid = stateOf(*processor);
    const auto* validBytes = static_cast<const unsigned char*>(valid.getData());

    std::vector<std::vector<unsigned char>> corruptions;
    // Every proper prefix of the valid state is added, from empty up to one byte short.
    for (size_t length = 0; length < valid.getSize(); ++length)
        corruptions.emplace_back(validBytes, validBytes + length);

    // The fixed seed makes the 3000 random corruptions the same on every run. Each one overwrites
    // 1 to 4 random positions with random byte values.
    juce::Random random(42);
    for (int i = 0; i < 3000; ++i)
    {
        std::vector<unsigned char> bytes(validBytes, validBytes + valid.getSize());
        for (int flips = 1 + random.nextInt(4); --flips >= 0;)
            bytes[static_cast<size_t>(random.nextInt(static_cast<int>(bytes.size())))] = static_cast<unsigned char>(random.nextInt(256));
        corruptions.push_back(std::move(bytes));
    }

    // Forged counts: a tree claiming two billion properties or children, a value claiming two gigabytes.
    const std::vector<unsigned char> forged[] = {
        { 'P', 0, 4, 0xff, 0xff, 0xff, 0x7f },
        { 'P', 0, 0, 4, 0xff, 0xff, 0xff, 0x7f, 'Q', 0 },
        { 'P', 0, 1, 'v', 0, 4, 0xff, 0xff, 0xff, 0x7f, 8, 1, 2, 3 },
        { 'P', 0, 0, 0x84, 0, 0, 0, 0x80 },
    };
    for (const auto& bytes : forged)
        corruptions.push_back(bytes);

    // A chain of single children nested far deeper than any real tree.
    std::vector<unsigned char> deep;
    // Repeating the five-byte unit 200000 times gives a million bytes.
    for (int level = 0; level < 200000; ++level)
        deep.insert(deep.end(), { 'T', 0, 0, 1, 1 });
    corruptions.push_back(deep);

    for (const auto& bytes : corruptions)
    {
        processor->setStateInformation(bytes.data(), static_cast<int>(bytes.size()));
        // After every attempt, accepted or not, each parameter's normalised value must stay within
        // 0..1.
        for (auto* parameter : processor->getParameters())
        {
            const auto value = parameter->getValue();
            ASSERT_TRUE(value >= 0.0f && value <= 1.0f);
        }
    }

    // A valid state must still restore after all the damage, bringing smoothing back to 33.
    processor->setStateInformation(valid.getData(), static_cast<int>(valid.getSize()));
    EXPECT_FLOAT_EQ(processor->parameters.getRawParameterValue(ParameterIds::smoothing)->load(), 33.0f);
}
