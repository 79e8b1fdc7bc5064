/*
 * Tests the background refit of the transfer curve. History pairs are pushed straight into the
 * processor's history buffer, writeBuffersToTransferFunction snapshots them and starts a worker,
 * and the worker's result comes back as a posted message that calls onTransferFunctionChanged,
 * counted here. refitTransferFunction reruns the estimate on the existing snapshot, for example
 * after an algorithm change. The tests cover the sample threshold, the fitted curve, the
 * confidence band, merged requests, a silent sidechain, destruction mid-refit and direct writes of
 * smoothed bins.
 */
#include "ProcessorFixture.h"
#include "support/MessagePump.h"

#include "presets/PresetSerializationService.h"
#include "processor/ParameterIds.h"

#include <cmath>

namespace
{
// Feeds the history a 997 Hz sine (X) through a tanh soft clipper (Y), as the audio path would record it.
void recordSineThroughTanh(PluginAudioProcessor& processor, int samples, double xGain = 1.0)
{
    std::vector<double> x(static_cast<size_t>(samples)), y(static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i)
    {
        // At 48 kHz, 997 Hz does not divide the rate evenly, so successive periods land on
        // different sample phases.
        const double input = std::sin(2.0 * juce::MathConstants<double>::pi * 997.0 * i / 48000.0);
        x[static_cast<size_t>(i)] = xGain * input;
        // Y ignores xGain, so xGain = 0 leaves X silent while Y still carries the clipped sine.
        y[static_cast<size_t>(i)] = std::tanh(2.0 * input);
    }
    processor.historyBuffer.pushBlock(x.data(), y.data(), samples);
}

void setPlain(PluginAudioProcessor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.parameters.getParameter(id);
    // The parameter takes a normalised value, so the plain value, such as a choice index, is
    // mapped into 0 to 1 first.
    parameter->setValueNotifyingHost(parameter->convertTo0to1(plainValue));
}

class RefitWorkerTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        setPlain(*processor, ParameterIds::captureLength, 0.0f); // 16k keeps each estimation short
        // The callback runs only when posted messages are pumped, so the count stays put until
        // then.
        processor->onTransferFunctionChanged = [this] { ++notifications; };
    }

    bool waitUntilIdle()
    {
        const bool idle = pumpMessagesUntil([this] { return ! processor->isRefitRunning(); });
        pumpMessagesFor(std::chrono::milliseconds(50)); // let the posted change notifications arrive
        return idle;
    }

    int notifications = 0;
};
} // namespace

TEST_F(RefitWorkerTest, EnoughSamplesFollowsTheCaptureLength)
{
    // With the first capture length choice, 16383 pairs fall one short and the next pair reaches
    // 16384; choice 1 raises the threshold again.
    recordSineThroughTanh(*processor, 16383);
    EXPECT_FALSE(processor->hasEnoughSamplesForCapture());
    recordSineThroughTanh(*processor, 1);
    EXPECT_TRUE(processor->hasEnoughSamplesForCapture());
    setPlain(*processor, ParameterIds::captureLength, 1.0f);
    EXPECT_FALSE(processor->hasEnoughSamplesForCapture());
}

TEST_F(RefitWorkerTest, RefitReplacesTheCurveWithTheDevicesNormalisedCurve)
{
    recordSineThroughTanh(*processor, 20000);
    processor->writeBuffersToTransferFunction();
    // The refit runs on a worker, so it is still running right after the call returns.
    EXPECT_TRUE(processor->isRefitRunning());
    ASSERT_TRUE(waitUntilIdle());

    EXPECT_EQ(notifications, 1);
    ASSERT_TRUE(processor->hasRawBins);
    EXPECT_EQ(processor->rawBins.size(), 16384u);
    // Y is tanh(2x) peak-normalised: at x = 0.5 that is tanh(1) / tanh(2).
    const auto& table = processor->transferFunction;
    // 0.75 * 16383 rounds to point 12287, which maps to x = -1 + 12287 * 2 / 16383 ≈ 0.49997.
    const double atHalf = table.values[static_cast<size_t>(std::lround(0.75 * 16383))].load();
    EXPECT_NEAR(atHalf, std::tanh(1.0) / std::tanh(2.0), 0.02);
    EXPECT_NEAR(table.values[16383].load(), 1.0, 0.02);
    EXPECT_NEAR(table.values[0].load(), -1.0, 0.02);
}

TEST_F(RefitWorkerTest, TheAdaptiveChoiceBringsABandThatAnotherAlgorithmOrAPresetTakesAway)
{
    recordSineThroughTanh(*processor, 20000);
    setPlain(*processor, ParameterIds::captureAlgorithm, 2.0f); // "Adaptive"
    processor->writeBuffersToTransferFunction();
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_EQ(processor->confidenceBand.size(), 16384u);
    // Point 8192 sits at the middle of the range, near x = 0.
    const double middle = processor->confidenceBand[8192];
    EXPECT_TRUE(middle > 0.0 && middle < 1e-3) << middle; // a clean capture: a narrow band

    setPlain(*processor, ParameterIds::captureAlgorithm, 0.0f); // "ODR" has no band
    // The refit reuses the snapshot taken above, with the new algorithm.
    processor->refitTransferFunction();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(processor->confidenceBand.empty());

    setPlain(*processor, ParameterIds::captureAlgorithm, 2.0f);
    processor->refitTransferFunction();
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_FALSE(processor->confidenceBand.empty());
    std::vector<double> curve(16384, 0.5);
    const auto preset = Service::PresetSerializationService::serializeV5(curve, "Band Test");
    ASSERT_TRUE(preset.success);
    processor->restoreTransferFunction(preset.bytes.getData(), static_cast<int>(preset.bytes.getSize()));
    EXPECT_TRUE(processor->confidenceBand.empty());
    EXPECT_EQ(processor->transferFunction.values[100].load(), static_cast<double>(0.5f));
}

TEST_F(RefitWorkerTest, RequestsWhileRunningGiveExactlyOneMoreRefit)
{
    recordSineThroughTanh(*processor, 20000);
    processor->writeBuffersToTransferFunction();
    // The three requests arrive while the first refit runs, so they merge into a single pending
    // request.
    processor->refitTransferFunction();
    processor->refitTransferFunction();
    processor->refitTransferFunction();
    ASSERT_TRUE(waitUntilIdle());
    // The first refit delivers, the one remembered request starts the second, which delivers too.
    ASSERT_TRUE(pumpMessagesUntil([this] { return notifications >= 2 && ! processor->isRefitRunning(); }));
    // The extra wait gives a third refit, if one were started, time to notify.
    pumpMessagesFor(std::chrono::milliseconds(300));
    EXPECT_EQ(notifications, 2);
    EXPECT_FALSE(processor->isRefitRunning());
}

TEST_F(RefitWorkerTest, SilentSidechainKeepsTheCurve)
{
    recordSineThroughTanh(*processor, 20000, 0.0);
    processor->writeBuffersToTransferFunction();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(notifications, 0);
    EXPECT_FALSE(processor->hasRawBins);
    // No fit is made from a silent X, so point 100 still holds its identity value, -1 + 100 * 2 /
    // 16383.
    EXPECT_EQ(processor->transferFunction.values[100].load(), -1.0 + 100 * 2.0 / 16383.0);
}

TEST_F(RefitWorkerTest, RequestsBeforeTheFirstSnapshotDoNothing)
{
    processor->refitTransferFunction();
    // No snapshot has been taken yet, so no worker starts.
    EXPECT_FALSE(processor->isRefitRunning());
}

TEST_F(RefitWorkerTest, DestroyingTheProcessorDuringARefitWaitsAndDropsTheResult)
{
    // The longest capture length, 131072 pairs, with ODR makes the refit still be running when the
    // processor is destroyed.
    setPlain(*processor, ParameterIds::captureLength, 3.0f);
    setPlain(*processor, ParameterIds::captureAlgorithm, 0.0f); // ODR: the longest estimation
    recordSineThroughTanh(*processor, 131072);
    processor->writeBuffersToTransferFunction();
    ASSERT_TRUE(processor->isRefitRunning());

    processor.reset(); // joins the worker; its result is already queued or about to be
    pumpMessagesFor(std::chrono::milliseconds(300));
    // Pumped messages reach no callback, so the result that was queued or about to be queued is
    // dropped.
    EXPECT_EQ(notifications, 0);
}

TEST_F(RefitWorkerTest, WritingSmoothedBinsStoresEveryPointAndPostsOneNotification)
{
    // No worker is involved: the bins are stored right away, and only the notification is posted.
    processor->writeSmoothedBinsToTransferFunction(std::vector<double>(16384, 0.5));
    for (const auto& point : processor->transferFunction.values)
        ASSERT_EQ(point.load(), 0.5);
    EXPECT_EQ(notifications, 0); // posted, not called
    pumpMessagesFor(std::chrono::milliseconds(50));
    EXPECT_EQ(notifications, 1);
}
