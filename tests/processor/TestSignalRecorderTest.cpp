// The test signal's recording between the audio thread, which writes, and the threads that read behind it: a read that
// succeeds holds exactly what was written; one the writer has lapped says so; closing waits for a block in progress.
#include "processor/TestSignalRecorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
// A small rate keeps the ring small, so that the writer laps the reader within the test.
constexpr double kRate = 1000.0;
} // namespace

TEST(TestSignalRecorderTest, HoldsTheLongestSignalAndFreesItWhenClosed)
{
    TestSignalRecorder recorder;
    EXPECT_FALSE(recorder.isRecording());
    recorder.open(48000.0);
    ASSERT_TRUE(recorder.isRecording());
    // The longest signal (10 s steps) is about 94 s; the slack adds 4.
    EXPECT_GT(recorder.getCapacity(), static_cast<std::int64_t>(94.0 * 48000.0));
    EXPECT_EQ(recorder.memoryBytes(), static_cast<std::size_t>(recorder.getCapacity()) * 2 * sizeof(float));
    recorder.close();
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorder.memoryBytes(), 0u);
    // Closed, the audio thread's writes go nowhere.
    const double sample = 0.5;
    recorder.write(&sample, &sample, 1);
    EXPECT_EQ(recorder.getTotalWritten(), 0);
}

TEST(TestSignalRecorderTest, ReadsBehindAWriterHoldWhatWasWrittenOrSayTheyWereLapped)
{
    TestSignalRecorder recorder;
    recorder.open(kRate);
    const auto capacity = recorder.getCapacity();
    const std::int64_t total = capacity * 6;
    std::atomic<bool> done { false };

    std::thread audio([&] {
        std::vector<double> x(800), y(800);
        std::int64_t at = 0;
        int size = 1;
        while (at < total)
        {
            const int n = static_cast<int>(std::min<std::int64_t>(size, total - at));
            for (int i = 0; i < n; ++i)
            {
                x[(size_t) i] = static_cast<double>(at + i);
                y[(size_t) i] = -static_cast<double>(at + i);
            }
            recorder.write(x.data(), y.data(), n);
            at += n;
            size = size % 700 + 37;
            // At about an audio thread's pace, so that the reader gets its turns.
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        done = true;
    });

    std::vector<float> x((size_t) capacity), y((size_t) capacity);
    int good = 0, lapped = 0;
    while (! done)
    {
        const auto written = recorder.getTotalWritten();
        // Alternately a range just behind the writer and one it is about to lap.
        const auto count = capacity / 4;
        const auto from = (good + lapped) % 2 == 0 ? std::max<std::int64_t>(0, written - count)
                                                   : std::max<std::int64_t>(0, written - capacity);
        if (recorder.read(from, count, x.data(), y.data()))
        {
            ++good;
            for (std::int64_t i = 0; i < count; ++i)
                ASSERT_TRUE(x[(size_t) i] == static_cast<float>(from + i) && y[(size_t) i] == -static_cast<float>(from + i))
                    << "pair " << from + i << " read as " << x[(size_t) i];
        }
        else
        {
            ++lapped;
        }
    }
    audio.join();
    EXPECT_GT(good, 0);
    // Not yet written, or long overwritten: refused.
    EXPECT_FALSE(recorder.read(total - 10, 20, x.data(), y.data()));
    EXPECT_FALSE(recorder.read(total - capacity - 1, 10, x.data(), y.data()));
    EXPECT_TRUE(recorder.read(total - capacity, 10, x.data(), y.data()));
}

TEST(TestSignalRecorderTest, ClosingWhileTheAudioThreadWritesNeverLeavesItWritingIntoFreedMemory)
{
    TestSignalRecorder recorder;
    std::atomic<bool> stop { false };
    std::thread audio([&] {
        std::vector<double> block(512, 0.25);
        while (! stop)
            recorder.write(block.data(), block.data(), 512);
    });
    for (int round = 0; round < 50; ++round)
    {
        recorder.open(round % 2 == 0 ? kRate : 2.0 * kRate);
        std::this_thread::yield();
        recorder.close();
    }
    stop = true;
    audio.join();
    EXPECT_FALSE(recorder.isRecording());
}
