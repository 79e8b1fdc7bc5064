#include "TestSignalPlayer.h"

#if ONDREL_HEAP_CALL_COUNTER
 #include "HeapCallCounter.h"
#endif

namespace
{
// Sizes a host uses, and odd ones, in turn: the recorder and the follower must not depend on whole blocks.
constexpr int kBlockSizes[] = { 512, 64, 1023, 2048, 256, 97, 1536, 128 };
} // namespace

TestSignalPlayer::TestSignalPlayer(juce::AudioPluginInstance& instanceToDrive, double rate, double audioSecondsPerSecond)
    : juce::Thread("Host audio"), instance(instanceToDrive), sampleRate(rate), speed(audioSecondsPerSecond)
{
}

TestSignalPlayer::~TestSignalPlayer() { stop(); }

void TestSignalPlayer::start()
{
    const int channels = juce::jmax(instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    buffer.setSize(channels, kLargestBlock);
    startThread(juce::Thread::Priority::high);
}

void TestSignalPlayer::stop() { stopThread(4000); }

void TestSignalPlayer::play(Recording next)
{
    const std::lock_guard<std::mutex> lock(recordingLock);
    recording = std::move(next);
    position = 0;
    longestGap.store(0.0);
#if ONDREL_HEAP_CALL_COUNTER
    heapCalls.store(0);
#endif
}

void TestSignalPlayer::hold(double milliseconds)
{
    holdUntilMs.store(juce::Time::getMillisecondCounterHiRes() + milliseconds);
}

double TestSignalPlayer::secondsPlayed() const
{
    const std::lock_guard<std::mutex> lock(recordingLock);
    return static_cast<double>(position) / sampleRate;
}

bool TestSignalPlayer::finished() const
{
    const std::lock_guard<std::mutex> lock(recordingLock);
    return position >= recording.x.size();
}

int TestSignalPlayer::fillNextBlock(int size)
{
    // Channel order of the bus layout: main input (Y) first, then the sidechain (X). JUCE's LV2 hosting may show the
    // two port groups as one bus (the LV2 client marks no sidechain): then its first half is the main input.
    const int inputs = instance.getTotalNumInputChannels();
    const int mainChannels = instance.getBusCount(true) > 1 ? instance.getChannelCountOfBus(true, 0) : inputs / 2;
    buffer.clear();
    const std::lock_guard<std::mutex> lock(recordingLock);
    for (int i = 0; i < size; ++i, ++position)
    {
        const bool playing = position < recording.x.size();
        const float x = playing ? recording.x[position] : 0.0f;
        const float y = playing ? recording.y[position] : 0.0f;
        for (int channel = 0; channel < inputs; ++channel)
            buffer.setSample(channel, i, channel < mainChannels ? y : x);
    }
    return size;
}

void TestSignalPlayer::run()
{
    size_t turn = 0;
    double due = juce::Time::getMillisecondCounterHiRes();
    double lastCall = due;
    while (! threadShouldExit())
    {
        if (juce::Time::getMillisecondCounterHiRes() < holdUntilMs.load())
        {
            juce::Thread::sleep(5);
            due = juce::Time::getMillisecondCounterHiRes();
            continue;
        }
        const int size = kBlockSizes[turn++ % std::size(kBlockSizes)];
        fillNextBlock(size);
        juce::AudioBuffer<float> block(buffer.getArrayOfWritePointers(), buffer.getNumChannels(), size);
#if ONDREL_HEAP_CALL_COUNTER
        // The thread's first call is left out: JUCE's hosting sizes its channel lists there, and the loader gives the
        // thread its block of the plug-in's thread-local storage (as the real-time check explains).
        if (turn == 1)
        {
            instance.processBlock(block, midi);
        }
        else
        {
            heap_calls::Counts counts;
            {
                const heap_calls::ScopedArm arm(counts);
                instance.processBlock(block, midi);
            }
            heapCalls.fetch_add(counts.allocations + counts.frees);
        }
#else
        instance.processBlock(block, midi);
#endif
        blocks.fetch_add(1);

        const double now = juce::Time::getMillisecondCounterHiRes();
        if (now - lastCall > longestGap.load())
            longestGap.store(now - lastCall);
        lastCall = now;

        due += 1000.0 * size / sampleRate / speed;
        const double wait = due - juce::Time::getMillisecondCounterHiRes();
        if (wait > 1.0)
            juce::Thread::sleep(static_cast<int>(wait));
        else if (wait < -100.0)
            due = juce::Time::getMillisecondCounterHiRes(); // fell far behind (a loaded machine): do not burst
    }
}
