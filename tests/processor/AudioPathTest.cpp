/*
 * Drives the processor's audio callback and checks what it records. For each main and sidechain
 * layout, and for both float and double buffers, audio leaves processBlock bit for bit unchanged.
 * Each block adds one (X, Y) pair per sample to historyBuffer and sets sidechainActive according
 * to whether sidechain channels arrived. Further tests cover a buffer with no channels, a block
 * with no samples, prepareToPlay clearing the history, and the denormal mode being restored after
 * the callback.
 */
#include "ProcessorFixture.h"

namespace
{
// One bus layout and whether the processor should report an active sidechain for it.
struct RecordingCase
{
    const char* description;
    juce::AudioChannelSet main;
    juce::AudioChannelSet sidechain;
    bool expectSidechain;
};

// Lets gtest print the case description rather than raw bytes when a parameterised test fails.
void PrintTo(const RecordingCase& c, std::ostream* out) { *out << c.description; }

class RecordingTest : public ProcessorFixture, public ::testing::WithParamInterface<RecordingCase>
{
};

const RecordingCase kRecordingCases[] = {
    { "stereo with stereo sidechain", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), true },
    { "mono with mono sidechain", juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono(), true },
    { "stereo with sidechain disabled", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::disabled(), false },
};
} // namespace

// X is sidechain channel 0 and Y main channel 0; without a sidechain Y is recorded against X = 0. Audio passes untouched.
TEST_P(RecordingTest, RecordsChannelZeroPairsAndPassesAudioThrough)
{
    const auto& c = GetParam();
    prepare(makeLayout(c.main, c.sidechain));

    // Counts main and sidechain input channels together, e.g. 4 for stereo with a stereo sidechain
    // and 2 for stereo with the sidechain disabled.
    const int channels = processor->getTotalNumInputChannels();
    for (const bool doublePrecision : { false, true })
    {
        SCOPED_TRACE(doublePrecision ? "double" : "float");
        // Both precision passes run on the same prepared processor, so counts are checked as the
        // difference from this starting total.
        const auto before = processor->historyBuffer.getTotalWritten();
        auto input = makeNoiseBuffer<double>(channels, kBlockSize, doublePrecision ? 7 : 8);
        juce::MidiBuffer midi;

        juce::AudioBuffer<double> output;
        if (doublePrecision)
        {
            output.makeCopyOf(input);
            processor->processBlock(output, midi);
        }
        else
        {
            juce::AudioBuffer<float> block;
            block.makeCopyOf(input);
            // Copies the float-rounded samples back into `input`, so the exact comparisons below
            // check against what the processor actually received.
            input.makeCopyOf(block); // the recorded values are what the float block held
            processor->processBlock(block, midi);
            output.makeCopyOf(block);
        }

        // memcmp demands bit-identical samples on every input channel, not merely close ones.
        for (int channel = 0; channel < channels; ++channel)
            EXPECT_EQ(std::memcmp(output.getReadPointer(channel), input.getReadPointer(channel), sizeof(double) * kBlockSize), 0)
                << "channel " << channel;

        EXPECT_EQ(processor->historyBuffer.getTotalWritten() - before, kBlockSize);
        EXPECT_EQ(processor->sidechainActive.load(), c.expectSidechain);

        const auto [x, y] = newestPairs(kBlockSize);
        // Sidechain channels follow the main channels in the buffer, so the sidechain's channel 0
        // sits at index 2 for stereo and index 1 for mono.
        const int sidechainChannel = c.main.size();
        for (int i = 0; i < kBlockSize; ++i)
        {
            ASSERT_EQ(y[static_cast<size_t>(i)], input.getSample(0, i)) << "sample " << i;
            ASSERT_EQ(x[static_cast<size_t>(i)], c.expectSidechain ? input.getSample(sidechainChannel, i) : 0.0) << "sample " << i;
        }
    }
}

// Names instances case0, case1 and so on; the descriptions contain spaces, which gtest does not
// allow in names.
INSTANTIATE_TEST_SUITE_P(Layouts, RecordingTest, ::testing::ValuesIn(kRecordingCases),
                         [](const auto& testInfo) { return std::string("case") + std::to_string(testInfo.index); });

using AudioPathTest = ProcessorFixture;

TEST_F(AudioPathTest, BlockWithoutMainChannelsRecordsNothing)
{
    prepare(makeLayout(juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo()));
    juce::MidiBuffer midi;
    // Four channels of noise make the first block record with the sidechain, which sets the flag
    // the later block must clear.
    auto withSidechain = makeNoiseBuffer<float>(4, kBlockSize, 1);
    processor->processBlock(withSidechain, midi);
    ASSERT_TRUE(processor->sidechainActive.load());

    // A host that delivers fewer channels than its layout announced: nothing is read or recorded.
    juce::AudioBuffer<double> empty(0, kBlockSize);
    processor->processBlock(empty, midi);
    // The total stays at the first block's count, so the channel-less block added no pairs.
    EXPECT_EQ(processor->historyBuffer.getTotalWritten(), kBlockSize);
    EXPECT_FALSE(processor->sidechainActive.load());
}

TEST_F(AudioPathTest, ZeroSampleBlockWithSidechainKeepsItActive)
{
    prepare(makeLayout(juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo()));
    // Four channels but zero samples: the flag stays set because channels were present, and
    // nothing is recorded.
    juce::AudioBuffer<float> block(4, 0);
    juce::MidiBuffer midi;
    processor->processBlock(block, midi);
    EXPECT_TRUE(processor->sidechainActive.load());
    EXPECT_EQ(processor->historyBuffer.getTotalWritten(), 0);
}

TEST_F(AudioPathTest, PrepareToPlayEmptiesTheHistory)
{
    prepare(makeLayout(juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo()));
    auto block = makeNoiseBuffer<float>(4, kBlockSize, 3);
    juce::MidiBuffer midi;
    processor->processBlock(block, midi);
    ASSERT_EQ(processor->historyBuffer.getTotalWritten(), kBlockSize);

    processor->prepareToPlay(kSampleRate, kBlockSize);
    EXPECT_EQ(processor->historyBuffer.getTotalWritten(), 0);
    // Reads the whole capacity after the reset, so stale pairs anywhere in the buffer would show
    // as nonzero values.
    const auto [x, y] = newestPairs(StereoHistoryBuffer::kCapacity);
    EXPECT_TRUE(std::all_of(x.begin(), x.end(), [](double v) { return v == 0.0; }));
    EXPECT_TRUE(std::all_of(y.begin(), y.end(), [](double v) { return v == 0.0; }));
}

TEST_F(AudioPathTest, DenormalsAreFlushedOnlyInsideTheCallback)
{
    prepare(makeLayout(juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo()));
    // The denormal mode is captured before the call so the test can require it unchanged after
    // processBlock returns.
    const auto before = juce::FloatVectorOperations::areDenormalsDisabled();
    auto block = makeNoiseBuffer<double>(4, kBlockSize, 4);
    juce::MidiBuffer midi;
    processor->processBlock(block, midi);
    EXPECT_EQ(juce::FloatVectorOperations::areDenormalsDisabled(), before);
}
