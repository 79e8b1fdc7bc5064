// One thread writes a known sequence while another reads the whole history in a loop: every read must be a
// contiguous run of that sequence (or the previous consistent read), never a torn mix.
#include "processor/StereoHistoryBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

TEST(HistoryConcurrencyTest, EveryReadIsAContiguousRunOfTheWrittenSequence)
{
    constexpr int kCapacity = StereoHistoryBuffer::kCapacity;
    constexpr int kBlock = 480;
    StereoHistoryBuffer buffer;
    std::atomic<bool> stop { false };

    // Pair k is (k, -k): X and Y of one pair must come from the same write, and neighbours must be consecutive.
    std::thread writer([&] {
        std::vector<double> x(kBlock), y(kBlock);
        double next = 1.0;
        while (! stop.load(std::memory_order_relaxed))
        {
            for (int i = 0; i < kBlock; ++i, next += 1.0)
            {
                x[static_cast<size_t>(i)] = next;
                y[static_cast<size_t>(i)] = -next;
            }
            buffer.pushBlock(x.data(), y.data(), kBlock);
            // A 48 kHz host's pace (480 samples every 10 ms): the ring wraps three times in about 8 s, and a reader
            // slowed down by ThreadSanitizer (several milliseconds a read) still finds quiet moments, as it does in a
            // host. At ten times that pace a punctual writer left such a reader no consistent read at all.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });

    std::vector<double> x(kCapacity), y(kCapacity);
    int reads = 0;
    int torn = 0;
    double newestSeen = 0.0;
    // Read until the writer has wrapped the ring a few times and a fresh read has seen it wrap (bounded in time).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const auto wrappedAndSeen = [&] { return buffer.getTotalWritten() > 3 * kCapacity && newestSeen > kCapacity; };
    while (! wrappedAndSeen() && std::chrono::steady_clock::now() < deadline)
    {
        buffer.getHistory(x.data(), y.data(), kCapacity);
        ++reads;
        // Leading zeros are slots not yet written; after them the run must climb by exactly one.
        size_t first = 0;
        while (first < x.size() && x[first] == 0.0)
            ++first;
        for (size_t i = first; i < x.size(); ++i)
        {
            const bool consecutive = i == first || x[i] == x[i - 1] + 1.0;
            if (! consecutive || y[i] != -x[i] || (first > 0 && x[first] != 1.0))
            {
                ++torn;
                break;
            }
        }
        newestSeen = std::max(newestSeen, x.back());
    }
    stop = true;
    writer.join();

    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    EXPECT_GT(reads, 10);
    EXPECT_GT(newestSeen, static_cast<double>(kCapacity)); // the writer wrapped the ring while we read
}
