// The audio callback must not allocate or take a lock, in either precision, with or without a sidechain.
#include "ProcessorFixture.h"
#include "support/RealtimeGuard.h"

#include <mutex>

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
