/*
 * Checks the answers the processor gives a host before any audio: its name and programs, MIDI
 * flags, buses, which layouts it accepts, the starting curve table and the editor it creates. Each
 * test uses the fixture's fresh processor, which is never prepared here.
 */
#include "ProcessorFixture.h"

using ProcessorIdentityTest = ProcessorFixture;

TEST_F(ProcessorIdentityTest, FixedAnswersToTheHost)
{
    EXPECT_EQ(processor->getName(), "Ondrel Durud");
    EXPECT_EQ(processor->getNumPrograms(), 1);
    EXPECT_EQ(processor->getCurrentProgram(), 0);
    EXPECT_EQ(processor->getProgramName(0), "");
    EXPECT_EQ(processor->getTailLengthSeconds(), 0.0);
    EXPECT_FALSE(processor->acceptsMidi());
    EXPECT_FALSE(processor->producesMidi());
    EXPECT_FALSE(processor->isMidiEffect());
    EXPECT_TRUE(processor->supportsDoublePrecisionProcessing());
    EXPECT_TRUE(processor->hasEditor());
    // Nothing has been processed yet, so the sidechain flag starts cleared.
    EXPECT_FALSE(processor->sidechainActive.load());
}

TEST_F(ProcessorIdentityTest, BusesAreMainInputSidechainAndOutput)
{
    ASSERT_EQ(processor->getBusCount(true), 2);
    ASSERT_EQ(processor->getBusCount(false), 1);
    EXPECT_EQ(processor->getBus(true, 0)->getName(), "Input");
    EXPECT_EQ(processor->getBus(true, 1)->getName(), "Sidechain");
    EXPECT_EQ(processor->getBus(false, 0)->getName(), "Output");
    // All three buses start enabled and stereo, and no bus can be added or removed, so the layout
    // can change only in the channel sets of these three buses.
    for (auto* bus : { processor->getBus(true, 0), processor->getBus(true, 1), processor->getBus(false, 0) })
    {
        EXPECT_TRUE(bus->isEnabled());
        EXPECT_EQ(bus->getCurrentLayout(), juce::AudioChannelSet::stereo());
    }
    EXPECT_FALSE(processor->canAddBus(true));
    EXPECT_FALSE(processor->canRemoveBus(true));
}

TEST_F(ProcessorIdentityTest, LayoutRule)
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto disabled = juce::AudioChannelSet::disabled();
    struct Case
    {
        const char* description;
        juce::AudioChannelSet in, sidechain, out;
        bool accepted;
    };
    // Each accepted row has the same mono or stereo set on main input and output, and a sidechain
    // that is mono, stereo or disabled; each rejected row breaks one of these.
    const Case cases[] = {
        { "stereo with stereo sidechain", stereo, stereo, stereo, true },
        { "mono with mono sidechain", mono, mono, mono, true },
        { "stereo with sidechain disabled", stereo, disabled, stereo, true },
        { "stereo with mono sidechain", stereo, mono, stereo, true },
        { "mono in, stereo out", mono, stereo, stereo, false },
        { "5.1 out", juce::AudioChannelSet::create5point1(), stereo, juce::AudioChannelSet::create5point1(), false },
        { "three-channel sidechain", stereo, juce::AudioChannelSet::createLCR(), stereo, false },
        { "output disabled", disabled, stereo, disabled, false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(c.in);
        layout.inputBuses.add(c.sidechain);
        layout.outputBuses.add(c.out);
        // The case's description is streamed so that a failing row names itself.
        EXPECT_EQ(processor->checkBusesLayoutSupported(layout), c.accepted) << c.description;
    }

    juce::AudioProcessor::BusesLayout withoutSidechain;
    withoutSidechain.inputBuses.add(stereo);
    withoutSidechain.outputBuses.add(stereo);
    // The rule itself accepts a layout with no second input bus; the framework never offers one, since buses are fixed.
    EXPECT_TRUE(processor->isBusesLayoutSupported(withoutSidechain));
    // checkBusesLayoutSupported first requires as many buses as the processor has (two inputs
    // here), so this one-input layout fails it before the rule is asked.
    EXPECT_FALSE(processor->checkBusesLayoutSupported(withoutSidechain));
}

TEST_F(ProcessorIdentityTest, CurveStartsAsTheIdentityLine)
{
    const auto& table = processor->transferFunction;
    // The table spans -1 to 1 in 16384 evenly spaced points, so point i holds -1 + i * 2 / 16383;
    // point 8191 is just below the middle, at -1 + 16382 / 16383 = -1 / 16383.
    ASSERT_EQ(table.size, 16384);
    EXPECT_EQ(table.inputMin, -1.0);
    EXPECT_EQ(table.inputMax, 1.0);
    EXPECT_EQ(table.values[0].load(), -1.0);
    EXPECT_EQ(table.values[16383].load(), 1.0);
    EXPECT_NEAR(table.values[8191].load(), -1.0 / 16383.0, 1e-15);
    // The exact comparison holds because the expected value is computed by the same formula the
    // identity line uses.
    for (int i = 0; i < table.size; ++i)
        ASSERT_EQ(table.values[static_cast<size_t>(i)].load(), -1.0 + i * 2.0 / 16383.0) << "point " << i;
}

TEST_F(ProcessorIdentityTest, EditorIsARealEditorBoundToTheProcessor)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor->createEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getAudioProcessor(), processor.get());
    // The processor is told the editor is going before the unique_ptr deletes it, as a host does.
    processor->editorBeingDeleted(editor.get());
}
