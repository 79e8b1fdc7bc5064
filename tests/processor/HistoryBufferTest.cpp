/*
 * Tests the stereo history ring by pushing single pairs and blocks, reading the whole ring back
 * through getHistory, and checking order, wrap-around, reset and what a reader sees while a write
 * is open. The access class calls the private beginWrite/endWrite bracket and reads cacheCount. A
 * test can therefore hold a write open between the two calls and read in the middle. Each test
 * builds its own buffer, and the read helper always asks for kCapacity pairs.
 */
#include "processor/StereoHistoryBuffer.h"

#include <gtest/gtest.h>

#include <vector>

// Reaches into the writer's bracket so a test can hold a write "in progress".
class StereoHistoryBufferTestAccess
{
public:
    // The value beginWrite returns is kept by the caller and handed back unchanged to endWrite to
    // close the bracket.
    static std::uint64_t beginWrite(StereoHistoryBuffer& buffer) { return buffer.beginWrite(); }
    static void endWrite(StereoHistoryBuffer& buffer, std::uint64_t s) { buffer.endWrite(s); }
    // The tests below expect this to be kCapacity after reset, and 0 when no consistent read has
    // been cached yet.
    static int cacheCount(const StereoHistoryBuffer& buffer) { return buffer.cacheCount; }
};

namespace
{
constexpr int kCapacity = StereoHistoryBuffer::kCapacity;

struct History
{
    // Both vectors are sized to the full ring, so one read covers every slot.
    std::vector<double> x = std::vector<double>(kCapacity);
    std::vector<double> y = std::vector<double>(kCapacity);
};

History read(const StereoHistoryBuffer& buffer)
{
    History history;
    buffer.getHistory(history.x.data(), history.y.data(), kCapacity);
    return history;
}
} // namespace

TEST(HistoryBufferTest, ResetGivesZerosAndFillsTheCache)
{
    StereoHistoryBuffer buffer;
    buffer.push(1.0, 2.0);
    buffer.reset();
    // Reset clears the running count of pushed pairs as well as the slots.
    EXPECT_EQ(buffer.getTotalWritten(), 0);
    const auto history = read(buffer);
    EXPECT_TRUE(std::all_of(history.x.begin(), history.x.end(), [](double v) { return v == 0.0; }));
    EXPECT_TRUE(std::all_of(history.y.begin(), history.y.end(), [](double v) { return v == 0.0; }));
    EXPECT_EQ(StereoHistoryBufferTestAccess::cacheCount(buffer), kCapacity);
}

TEST(HistoryBufferTest, NewestPairsComeLastInOrder)
{
    StereoHistoryBuffer buffer;
    for (int i = 1; i <= 100; ++i)
        buffer.push(i, i + 1);
    EXPECT_EQ(buffer.getTotalWritten(), 100);

    const auto history = read(buffer);
    // After 100 pushes into an empty ring, the first kCapacity - 100 slots were never written and
    // read as zero. Push i lands at slot kCapacity - 100 + i - 1, so the last slot holds (100,
    // 101).
    for (int i = 0; i < kCapacity - 100; ++i)
        ASSERT_EQ(history.x[static_cast<size_t>(i)], 0.0);
    for (int i = 0; i < 100; ++i)
    {
        EXPECT_EQ(history.x[static_cast<size_t>(kCapacity - 100 + i)], i + 1);
        EXPECT_EQ(history.y[static_cast<size_t>(kCapacity - 100 + i)], i + 2);
    }
}

TEST(HistoryBufferTest, WrapAroundJoinsBothRuns)
{
    // Mixed block sizes, one longer than the ring, so the wrap falls inside a block and inside single pushes.
    StereoHistoryBuffer buffer;
    // The length is 2 * kCapacity + 12345, so the ring is overwritten more than twice. Only the
    // last kCapacity values, from index size - kCapacity on, should remain.
    std::vector<double> sequence(static_cast<size_t>(kCapacity) * 2 + 12345);
    for (size_t i = 0; i < sequence.size(); ++i)
        sequence[i] = static_cast<double>(i);

    size_t written = 0;
    const auto writeBlock = [&](size_t n) {
        // X and Y are read from the same array, which lets the test finally require the whole Y
        // history to equal X.
        buffer.pushBlock(sequence.data() + written, sequence.data() + written, static_cast<int>(n));
        written += n;
    };
    writeBlock(1000);
    // This block is kCapacity + 5 long, so within one call it overwrites its own first 5 pairs.
    writeBlock(static_cast<size_t>(kCapacity) + 5);
    for (int i = 0; i < 7; ++i)
        buffer.push(sequence[written], sequence[written]), ++written;
    writeBlock(sequence.size() - written);

    EXPECT_EQ(buffer.getTotalWritten(), static_cast<std::int64_t>(sequence.size()));
    const auto history = read(buffer);
    const size_t first = sequence.size() - kCapacity;
    for (size_t i = 0; i < static_cast<size_t>(kCapacity); ++i)
        ASSERT_EQ(history.x[i], sequence[first + i]) << "pair " << i;
    EXPECT_EQ(history.y, history.x);
}

TEST(HistoryBufferTest, ReaderServesTheCacheWhileAWriteIsInProgress)
{
    StereoHistoryBuffer buffer;
    buffer.push(1.0, 1.0);
    const auto consistent = read(buffer);

    buffer.push(5.0, 5.0); // in the ring, not yet in the reader's cache

    // While the bracket is open, the reader gets the copy cached by the earlier read, so the 5.0
    // stays hidden until endWrite.
    const auto s = StereoHistoryBufferTestAccess::beginWrite(buffer);
    const auto duringWrite = read(buffer);
    EXPECT_EQ(duringWrite.x, consistent.x);
    EXPECT_EQ(duringWrite.y, consistent.y);
    StereoHistoryBufferTestAccess::endWrite(buffer, s);

    const auto after = read(buffer);
    EXPECT_EQ(after.x.back(), 5.0);
}

TEST(HistoryBufferTest, ReaderWithoutCacheGivesZerosWhileAWriteIsInProgress)
{
    StereoHistoryBuffer buffer;
    for (int i = 0; i < 10; ++i)
        buffer.push(3.0, 4.0);
    // No read happened before beginWrite, so there is no cache to serve: the read returns all
    // zeros and cacheCount stays 0.
    const auto s = StereoHistoryBufferTestAccess::beginWrite(buffer);
    const auto history = read(buffer);
    EXPECT_TRUE(std::all_of(history.x.begin(), history.x.end(), [](double v) { return v == 0.0; }));
    EXPECT_TRUE(std::all_of(history.y.begin(), history.y.end(), [](double v) { return v == 0.0; }));
    EXPECT_EQ(StereoHistoryBufferTestAccess::cacheCount(buffer), 0);
    StereoHistoryBufferTestAccess::endWrite(buffer, s);
    EXPECT_EQ(read(buffer).x.back(), 3.0);
}

TEST(HistoryBufferTest, ShortReadsGiveTheNewestPairs)
{
    StereoHistoryBuffer buffer;
    for (int i = 0; i < 50; ++i)
        buffer.push(i, -i);
    std::vector<double> x(10), y(10);
    // Asking for 10 of the 50 pushed pairs returns the newest ten, 40 to 49, oldest first.
    buffer.getHistory(x.data(), y.data(), 10);
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ(x[static_cast<size_t>(i)], 40 + i);
        EXPECT_EQ(y[static_cast<size_t>(i)], -(40 + i));
    }
}
