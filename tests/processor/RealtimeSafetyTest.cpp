// The audio callback must not allocate or take a lock, in either precision, with or without a sidechain, and neither
// must host automation delivered on the audio thread while the editor is open.
#include "ProcessorFixture.h"
#include "editor/PluginProcessorEditor.h"
#include "processor/ParameterIds.h"
#include "support/MessagePump.h"
#include "support/RealtimeGuard.h"
#include "estimation/TestSignal.h"

#include <cmath>

#include <mutex>
#include <thread>

TEST(RealtimeGuardTest, DetectsAllocationsAndLocks)
{
    std::mutex mutex;
    realtime::ScopedGuard guard;
    auto* volatile allocated = new std::vector<int>(100);
    delete allocated;
    {
        const std::lock_guard<std::mutex> lock(mutex);
    }
    EXPECT_GE(guard.counts().allocations, 1);
    EXPECT_GE(guard.counts().locks, 1);
}

namespace
{
struct RealtimeCase
{
    const char* description;
    juce::AudioChannelSet sidechain;
    bool doublePrecision;
};

void PrintTo(const RealtimeCase& c, std::ostream* out) { *out << c.description; }

class RealtimeSafetyTest : public ProcessorFixture, public ::testing::WithParamInterface<RealtimeCase>
{
};

const RealtimeCase kCases[] = {
    { "float with sidechain", juce::AudioChannelSet::stereo(), false },
    { "float without sidechain", juce::AudioChannelSet::disabled(), false },
    { "double with sidechain", juce::AudioChannelSet::stereo(), true },
    { "double without sidechain", juce::AudioChannelSet::disabled(), true },
};
} // namespace

TEST_P(RealtimeSafetyTest, ProcessBlockNeitherAllocatesNorLocks)
{
    const auto& c = GetParam();
    prepare(makeLayout(juce::AudioChannelSet::stereo(), c.sidechain));
    const int channels = processor->getTotalNumInputChannels();
    auto floatBlock = makeNoiseBuffer<float>(channels, kBlockSize, 11);
    auto doubleBlock = makeNoiseBuffer<double>(channels, kBlockSize, 12);
    juce::AudioBuffer<float> shortFloatBlock(channels, kBlockSize / 3);
    juce::MidiBuffer midi;

    realtime::Counts counts;
    {
        realtime::ScopedGuard guard;
        for (int block = 0; block < 64; ++block)
        {
            if (c.doublePrecision)
                processor->processBlock(doubleBlock, midi);
            else
                processor->processBlock(block % 4 == 3 ? shortFloatBlock : floatBlock, midi);
        }
        counts = guard.counts();
    }
    EXPECT_EQ(counts.allocations, 0) << c.description;
    EXPECT_EQ(counts.locks, 0) << c.description;
    EXPECT_EQ(processor->historyBuffer.getTotalWritten(), c.doublePrecision ? 64 * kBlockSize : 48 * kBlockSize + 16 * (kBlockSize / 3));
}

INSTANTIATE_TEST_SUITE_P(Callbacks, RealtimeSafetyTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string("case") + std::to_string(info.index); });

namespace
{
constexpr int kAutomationRounds = 4;
constexpr int kBlocksPerRound = 16;
constexpr int kAutomatedBlockSize = 256;

// The normalised value a host's automation gives parameter `index` in block `block`: every parameter sweeps its range,
// so every choice parameter changes its choice too.
float automatedValue(int block, int index) { return (float) ((block * 3 + index * 2) % 7) / 6.0f; }

// Rounds of callbacks on an audio thread, each callback changing every parameter through the host-facing path first
// (as a VST3 host's automation reaches the plug-in) and then processing. Between rounds the message thread runs what was
// posted and the editor's tick, as it does between callbacks, so that anything an editor posts is posted afresh each
// round. Returns what the audio thread allocated and locked.
realtime::Counts automateEveryParameter(PluginAudioProcessor& processor, PluginProcessorEditor* editor)
{
    realtime::Counts total;
    for (int round = 0; round < kAutomationRounds; ++round)
    {
        std::thread audio([&processor, &total, round] {
            auto block = makeNoiseBuffer<float>(processor.getTotalNumInputChannels(), kAutomatedBlockSize, round);
            juce::MidiBuffer midi;
            const auto& parameters = processor.getParameters();
            realtime::ScopedGuard guard;
            for (int b = round * kBlocksPerRound; b < (round + 1) * kBlocksPerRound; ++b)
            {
                for (int i = 0; i < parameters.size(); ++i)
                    parameters[i]->setValueNotifyingHost(automatedValue(b, i));
                processor.processBlock(block, midi);
            }
            total.allocations += guard.counts().allocations;
            total.locks += guard.counts().locks;
        });
        audio.join();
        if (editor != nullptr)
            editor->timerCallback();
        runPendingMessages();
    }
    return total;
}

class AutomationRealtimeTest : public ProcessorFixture
{
protected:
    void SetUp() override { prepare(makeLayout(juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo())); }

    float plainValue(const char* id) const { return processor->parameters.getRawParameterValue(id)->load(); }
};
} // namespace

TEST_F(AutomationRealtimeTest, EveryParameterAutomatedOnTheAudioThreadWithTheEditorOpenNeitherAllocatesNorLocks)
{
    ASSERT_EQ(processor->getParameters().size(), 9);

    // JUCE calls a parameter's listeners under locks of its own (the parameter's and the value tree state's), editor or
    // not: the same automation on a processor without an editor is the baseline the editor must not add to.
    PluginAudioProcessor bare;
    ASSERT_TRUE(bare.setBusesLayout(makeLayout(juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo())));
    bare.prepareToPlay(kSampleRate, kBlockSize);
    const auto withoutEditor = automateEveryParameter(bare, nullptr);

    auto editor = std::make_unique<PluginProcessorEditor>(*processor);
    runPendingMessages();
    const auto withEditor = automateEveryParameter(*processor, editor.get());

    EXPECT_EQ(withoutEditor.allocations, 0);
    EXPECT_EQ(withEditor.allocations, 0);
    EXPECT_EQ(withEditor.locks, withoutEditor.locks);

    // The controls still follow the automation: the tick after the last round showed every last value.
    auto& strip = editor->getControlStrip();
    const std::pair<const char*, juce::Slider*> sliders[] = {
        { ParameterIds::scaleX, &strip.getScaleControlsPanel().getScaleXKnob() },
        { ParameterIds::scaleY, &strip.getScaleControlsPanel().getScaleYKnob() },
        { ParameterIds::latencyX, &strip.getLatencyXBox() },
        { ParameterIds::latencyY, &strip.getLatencyYBox() },
        { ParameterIds::smoothing, &strip.getSmoothingControlsPanel().getSmoothingKnob() },
    };
    for (const auto& [id, slider] : sliders)
        EXPECT_FLOAT_EQ((float) slider->getValue(), plainValue(id)) << id;
    const std::pair<const char*, ui_core::InlineComboBox*> combos[] = {
        { ParameterIds::captureAlgorithm, &strip.getAlgorithmCombo() },
        { ParameterIds::captureLength, &strip.getCaptureLengthCombo() },
        { ParameterIds::visualizationMode, &strip.getModeCombo() },
        { ParameterIds::timeWindow, &strip.getTimeWindowCombo() },
    };
    for (const auto& [id, combo] : combos)
        EXPECT_EQ(combo->getSelectedId(), juce::roundToInt(plainValue(id)) + 1) << id;
    EXPECT_FLOAT_EQ(strip.getScaleDisplay().getScaleX(), plainValue(ParameterIds::scaleX));
    EXPECT_EQ(strip.getSmoothingDisplay().getSmoothing(), (int) plainValue(ParameterIds::smoothing));
    // The time window is enabled in time mode only, whichever thread chose the mode.
    EXPECT_EQ(strip.getTimeWindowCombo().isEnabled(),
              juce::roundToInt(plainValue(ParameterIds::visualizationMode)) == (int) VisualizationModeIndex::Time);

    processor->editorBeingDeleted(editor.get());
    editor.reset();
    runPendingMessages();
}

TEST(TestSignalRealtimeTest, TheTestSignalRecordedWithTheEditorOpenNeitherAllocatesNorLocks)
{
    // The whole signal through a static device, on an audio thread in rounds of a quarter second, with the editor's
    // tick between rounds: it recognises the marker, follows the steps and analyses, while the audio thread records.
    constexpr double rate = 48000.0;
    PluginAudioProcessor processor;
    ASSERT_TRUE(processor.setBusesLayout(makeLayout(juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo())));
    processor.setRateAndBufferSizeDetails(rate, 512);
    processor.prepareToPlay(rate, 512);
    auto editor = std::make_unique<PluginProcessorEditor>(processor);
    editor->timerCallback(); // the recording is allocated here, on the message thread
    ASSERT_TRUE(processor.testSignalRecorder.isRecording());

    const auto x = Service::TestSignal::generate(Service::TestSignal::layout(rate));
    const size_t total = x.size() + 24000;
    const size_t round = 12000;
    realtime::Counts counts;
    for (size_t from = 0; from < total; from += round)
    {
        std::thread audio([&] {
            juce::AudioBuffer<float> block(4, 480);
            juce::MidiBuffer midi;
            realtime::ScopedGuard guard;
            for (size_t at = from; at < from + round; at += 480)
            {
                for (int i = 0; i < 480; ++i)
                {
                    const float v = at + (size_t) i < x.size() ? x[at + (size_t) i] : 0.0f;
                    block.setSample(0, i, std::tanh(3.0f * v));
                    block.setSample(2, i, v);
                }
                processor.processBlock(block, midi);
            }
            counts.allocations += guard.counts().allocations;
            counts.locks += guard.counts().locks;
        });
        audio.join();
        editor->timerCallback();
        pumpMessagesUntil([&] { return ! editor->getTestSignal().getFollower()->isWaitingForWorker(); });
        runPendingMessages();
    }
    EXPECT_EQ(counts.allocations, 0);
    EXPECT_EQ(counts.locks, 0);
    ASSERT_TRUE(editor->getTestSignal().getOutcome().has_value()) << "the signal was not captured";
    EXPECT_TRUE(editor->getTestSignal().getOutcome()->success);

    processor.editorBeingDeleted(editor.get());
    editor.reset();
    EXPECT_FALSE(processor.testSignalRecorder.isRecording());
    EXPECT_EQ(processor.testSignalRecorder.memoryBytes(), 0u);
    runPendingMessages();
}
