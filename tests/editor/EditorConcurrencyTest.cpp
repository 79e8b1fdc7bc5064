// The editor against a live audio thread, as a host runs them: the audio thread feeds the processor block by block at
// the host's pace and delivers automation of every parameter inside its callbacks, a host thread automates every
// parameter as well, and the message thread runs the editor's real timer through freeze, refits and play, then closes
// the editor while the audio goes on. The stage under ThreadSanitizer runs it to find the races.
#include "EditorFixture.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
using namespace std::chrono_literals;

// A fast host rate keeps the longest capture (128k samples) under a second and a half of real time.
constexpr double kHostRate = 96000.0;
constexpr int kHostBlock = 512;
constexpr auto kBlockPeriod = std::chrono::microseconds((std::int64_t) (1.0e6 * kHostBlock / kHostRate));

// The normalised value of parameter `index` at automation step `step`: each sweeps its range, at a pace of its own.
float sweep(std::int64_t step, int index) { return (float) ((step * (index + 1)) % 11) / 10.0f; }

void automateEveryParameter(PluginAudioProcessor& processor, std::int64_t step)
{
    const auto& parameters = processor.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        parameters[i]->setValueNotifyingHost(sweep(step, i));
}

// A host's audio thread: one block per block period (a sine on the sidechain, a soft clipper's answer on the main
// input), each callback preceded by the automation the host delivers with it.
class HostAudioThread
{
public:
    explicit HostAudioThread(PluginAudioProcessor& processorToFeed) : processor(processorToFeed), thread([this] { run(); }) {}
    ~HostAudioThread() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    int blocksProcessed() const noexcept { return blocks.load(); }

private:
    void run()
    {
        constexpr int n = kHostBlock;
        juce::AudioBuffer<float> buffer(4, n);
        juce::MidiBuffer midi;
        auto due = std::chrono::steady_clock::now();
        for (std::int64_t position = 0; running; position += n)
        {
            for (int i = 0; i < n; ++i)
            {
                const double x = std::sin(2.0 * juce::MathConstants<double>::pi * 997.0 * (double) (position + i) / kHostRate);
                const auto y = (float) (std::tanh(2.0 * x) / std::tanh(2.0));
                buffer.setSample(0, i, y);
                buffer.setSample(1, i, y);
                buffer.setSample(2, i, (float) x);
                buffer.setSample(3, i, (float) x);
            }
            automateEveryParameter(processor, position / n);
            processor.processBlock(buffer, midi);
            ++blocks;
            due += kBlockPeriod;
            std::this_thread::sleep_until(due);
        }
    }

    PluginAudioProcessor& processor;
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};

// A host thread that is not the message thread (an automation or control-surface thread) moving every parameter.
class HostAutomationThread
{
public:
    explicit HostAutomationThread(PluginAudioProcessor& processor)
        : thread([this, &processor] {
              for (std::int64_t step = 0; running; ++step)
              {
                  automateEveryParameter(processor, step * 7 + 3);
                  std::this_thread::sleep_for(5ms);
              }
          })
    {
    }
    ~HostAutomationThread()
    {
        running = false;
        thread.join();
    }

private:
    std::atomic<bool> running { true };
    std::thread thread;
};

using EditorConcurrencyTest = EditorFixture;
} // namespace

TEST_F(EditorConcurrencyTest, EditorTicksFreezesRefitsAndClosesWhileTheHostPlaysAndAutomates)
{
    processor->prepareToPlay(kHostRate, kHostBlock);
    auto& ed = openEditor();
    HostAudioThread audio(*processor);
    HostAutomationThread automation(*processor);

    // Live: the real 50 ms timer draws the history the audio thread is writing.
    pumpMessagesFor(300ms);
    EXPECT_FALSE(ed.getCaptureCycle().isFrozen());

    // Freeze once a capture can be taken; once it is fitted, the automated algorithm and length refit it again (the
    // refit may still run when the editor closes below, as it may for a user).
    ASSERT_TRUE(pumpMessagesUntil([this] { return processor->historyBuffer.getTotalWritten() >= kCaptureLengths.back(); }));
    click(ed.getControlStrip().getFreezeButton());
    ASSERT_TRUE(ed.getCaptureCycle().isFrozen());
    // A fit takes well under a second in a release build; ThreadSanitizer on a busy machine makes it tens of seconds.
    ASSERT_TRUE(pumpMessagesUntil([this] { return processor->getRefitsDelivered() >= 1; }, 90s));
    EXPECT_TRUE(pumpMessagesUntil([this] { return processor->isRefitRunning() || processor->getRefitsDelivered() >= 2; }));

    click(ed.getControlStrip().getPlayButton());
    EXPECT_FALSE(ed.getCaptureCycle().isFrozen());
    pumpMessagesFor(200ms);

    // The editor goes while the audio and the automation go on, as when the user closes the plug-in's window.
    closeEditor();
    pumpMessagesFor(100ms);
    audio.stop();

    EXPECT_GT(audio.blocksProcessed(), kCaptureLengths.back() / kHostBlock);
}
