// A host or an upstream plug-in can deliver NaN, infinite or wildly glitched samples. Audio passes through untouched,
// but a freeze must fit only the sound pairs and say how many it left out, never a flat, zero or garbage curve.
#include "ProcessorFixture.h"
#include "support/MessagePump.h"

#include "processor/CaptureScreening.h"
#include "processor/ParameterIds.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The pairs the screening drops are exactly those whose alignment reads a bad sample: NaN spreads through the
// interpolation to every pair that reads it, so the aligned NaN pairs show which pairs read one.
TEST(CaptureScreening, LeavesOutExactlyThePairsAlignedFromABadSample)
{
    const struct
    {
        double latencyX, latencyY;
    } latencies[] = { { 0.0, 0.0 }, { 2.5, 0.0 }, { 0.0, 3.25 }, { 7.0, 7.5 }, { 12.75, 4.0 } };
    for (const auto& latency : latencies)
    {
        SCOPED_TRACE(testing::Message() << "latency X " << latency.latencyX << ", Y " << latency.latencyY);
        const int length = 400;
        std::vector<double> x(length), y(length);
        for (int i = 0; i < length; ++i)
        {
            x[static_cast<size_t>(i)] = std::sin(0.05 * i);
            y[static_cast<size_t>(i)] = std::tanh(2.0 * x[static_cast<size_t>(i)]);
        }
        x[37] = kNaN;
        x[201] = 1.0e30;
        y[120] = kInf;
        y[121] = -kInf;

        auto withNaN = x;
        withNaN[201] = kNaN; // the glitch, as the alignment would spread it
        const auto spread = alignCapture(withNaN, y, length, latency.latencyX, latency.latencyY);
        auto aligned = alignCapture(x, y, length, latency.latencyX, latency.latencyY);
        auto windowX = x, windowY = y;
        const auto report = leaveOutBadSamples(windowX, windowY, aligned, length, latency.latencyX, latency.latencyY);

        std::vector<double> expectedX, expectedY;
        for (size_t i = 0; i < spread.x.size(); ++i)
            if (std::isfinite(spread.x[i]) && std::isfinite(spread.y[i]))
            {
                expectedX.push_back(spread.x[i]);
                expectedY.push_back(spread.y[i]);
            }
        EXPECT_EQ(report.pairsBefore, spread.x.size());
        EXPECT_EQ(report.pairsLeftOut, spread.x.size() - expectedX.size());
        EXPECT_GT(report.pairsLeftOut, 3u);
        EXPECT_EQ(aligned.x, expectedX);
        EXPECT_EQ(aligned.y, expectedY);
        EXPECT_EQ(report.nonFiniteX, 1u);
        EXPECT_EQ(report.glitchesX, 1u);
        EXPECT_EQ(report.nonFiniteY, 2u);
        EXPECT_EQ(report.glitchesY, 0u);
        EXPECT_EQ(windowX[37], 0.0);
        EXPECT_EQ(windowX[201], 0.0);
        EXPECT_EQ(windowY[121], 0.0);
    }
}

TEST(CaptureScreening, ASoundCaptureIsLeftAsItIs)
{
    std::vector<double> x(300), y(300);
    for (size_t i = 0; i < x.size(); ++i)
        y[i] = std::tanh(x[i] = std::sin(0.07 * static_cast<double>(i)));
    auto aligned = alignCapture(x, y, 300, 1.5, 0.0);
    const auto before = aligned;
    const auto report = leaveOutBadSamples(x, y, aligned, 300, 1.5, 0.0);
    EXPECT_TRUE(report.sound());
    EXPECT_TRUE(report.describe().isEmpty());
    EXPECT_EQ(aligned.x, before.x);
    EXPECT_EQ(aligned.y, before.y);
}

struct Damage
{
    const char* name;
    double value;
    int channel; // 0: Y (main), 1: X (sidechain)
    int every;   // damages every n-th sample from the start of the capture; 0: three single samples
    const char* status;
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

class FreezeWithBadSamples : public ProcessorFixture, public testing::WithParamInterface<Damage>
{
protected:
    void SetUp() override
    {
        prepare(makeLayout(juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo()));
        auto* length = processor->parameters.getParameter(ParameterIds::captureLength);
        length->setValueNotifyingHost(0.0f); // 16k
    }

    // Plays a 997 Hz sine (X, sidechain) through tanh(2x) (Y, main) through the processor's own audio callback,
    // damaged as the case says, and checks that every block leaves the processor exactly as it came.
    void play(const Damage& damage)
    {
        const int total = 20480;
        juce::MidiBuffer midi;
        for (int start = 0; start < total; start += kBlockSize)
        {
            juce::AudioBuffer<float> block(4, kBlockSize);
            for (int i = 0; i < kBlockSize; ++i)
            {
                const int n = start + i;
                const double x = std::sin(2.0 * juce::MathConstants<double>::pi * 997.0 * n / kSampleRate);
                float values[2] = { static_cast<float>(std::tanh(2.0 * x)), static_cast<float>(x) };
                const int sinceCapture = n - (total - 16384);
                const bool hit = damage.every > 0 ? sinceCapture >= 0 && sinceCapture % damage.every == 0
                                                  : (sinceCapture == 1000 || sinceCapture == 7000 || sinceCapture == 15000);
                if (hit)
                    values[damage.channel] = static_cast<float>(damage.value);
                block.setSample(0, i, values[0]);
                block.setSample(1, i, values[0]);
                block.setSample(2, i, values[1]);
                block.setSample(3, i, values[1]);
            }
            juce::AudioBuffer<float> played;
            played.makeCopyOf(block);
            processor->processBlock(played, midi);
            for (int channel = 0; channel < 2; ++channel)
                ASSERT_EQ(std::memcmp(played.getReadPointer(channel), block.getReadPointer(channel), sizeof(float) * kBlockSize), 0);
        }
    }

    int notified = 0;
};

TEST_P(FreezeWithBadSamples, FitsTheSoundPairsAndSaysHowManyWereLeftOut)
{
    const auto& damage = GetParam();
    play(damage);
    processor->onTransferFunctionChanged = [this] { ++notified; };
    processor->writeBuffersToTransferFunction();
    ASSERT_TRUE(pumpMessagesUntil([&] { return ! processor->isRefitRunning() && notified > 0; }));

    EXPECT_EQ(processor->getRefitsDelivered(), 1);
    EXPECT_TRUE(processor->getCaptureVerdict().startsWith(damage.status)) << processor->getCaptureVerdict();

    const auto& table = processor->transferFunction;
    const auto at = [&](double input) { return table.values[static_cast<size_t>(std::lround((input + 1.0) / 2.0 * 16383))].load(); };
    if (damage.every > 0 && damage.every < 2)
    {
        // Too much is spoiled: no fit, the curve stays the identity it was.
        EXPECT_DOUBLE_EQ(at(0.5), table.inputAt(static_cast<int>(std::lround(0.75 * 16383))));
        EXPECT_FALSE(processor->hasRawBins);
        return;
    }
    ASSERT_TRUE(processor->hasRawBins);
    for (const double input : { -0.9, -0.5, -0.1, 0.1, 0.5, 0.9 })
        EXPECT_NEAR(at(input), std::tanh(2.0 * input) / std::tanh(2.0), 0.02) << "at " << input;
}

INSTANTIATE_TEST_SUITE_P(
    Damages, FreezeWithBadSamples,
    testing::Values(
        Damage { "infinite samples on Y", kInf, 0, 0, "Left out 3 pairs of 16384: Y held 3 NaN or infinite samples." },
        Damage { "NaN samples on X", kNaN, 1, 0, "Left out 3 pairs of 16384: X held 3 NaN or infinite samples." },
        Damage { "clicks of 1e30 on Y", 1.0e30, 0, 0,
                 "Left out 3 pairs of 16384: Y held 3 glitches (over 100 times the signal's usual peak)." },
        Damage { "a NaN every 50th sample of X", kNaN, 1, 50, "Left out " },
        Damage { "every sample of Y infinite", kInf, 0, 1, "Nothing was fitted: Y held 16384 NaN or infinite samples" }),
    [](const testing::TestParamInfo<Damage>& damageInfo) { return std::string("case") + std::to_string(damageInfo.index); });
} // namespace
