/*
 * Keeps a fixed ring of (X, Y) float pairs that write() fills on the audio thread without locks,
 * while read() copies ranges back out on other threads. open(), close() and prepare() run under
 * the openClose mutex and call stopWriting() before touching the arrays. allocate() then sizes the
 * ring with capacityFor() and resets the counters. write() raises writeEnd before storing a block
 * and publishes totalWritten after it, so read() can tell afterwards whether the writer lapped the
 * pairs it copied.
 */
#include "processor/TestSignalRecorder.h"

#include "estimation/TestSignal.h"

#include <algorithm>
#include <cmath>
#include <thread>

std::int64_t TestSignalRecorder::capacityFor(double rate)
{
    // The negated test also catches NaN. It gives zero pairs, so allocate() returns with recording
    // left off.
    if (! (rate > 0.0))
        return 0;
    const auto longest = Service::TestSignal::layout(rate, Service::TestSignal::kMaxStepSeconds);
    // At 48000 Hz the slack adds ceil(4 × 48000) = 192000 pairs to the longest layout's total.
    return static_cast<std::int64_t>(longest.total) + static_cast<std::int64_t>(std::ceil(kSlackSeconds * rate));
}

void TestSignalRecorder::open(double newRate)
{
    const std::lock_guard<std::mutex> lock(openClose);
    wanted = true;
    // Reopening at the rate already recording keeps the ring and its count. wanted is still set,
    // so a later prepare() follows a rate change.
    if (recording.load() && rate.load() == newRate)
        return;
    // The audio thread must be out of write() before allocate() swaps the arrays and resets the
    // counters.
    stopWriting();
    allocate(newRate);
}

void TestSignalRecorder::close()
{
    const std::lock_guard<std::mutex> lock(openClose);
    wanted = false;
    stopWriting();
    samplesX.reset();
    samplesY.reset();
    capacity.store(0);
}

void TestSignalRecorder::prepare(double newRate)
{
    const std::lock_guard<std::mutex> lock(openClose);
    // A rate change is followed only while the editor wants recording. An unchanged rate with
    // recording on is left running.
    if (! wanted || (recording.load() && rate.load() == newRate))
        return;
    stopWriting();
    allocate(newRate);
}

void TestSignalRecorder::allocate(double newRate)
{
    const auto pairs = capacityFor(newRate);
    if (pairs <= 0)
        return;
    // When the new rate needs the same number of pairs, the arrays are kept and only the counters
    // below are reset.
    if (pairs != capacity.load())
    {
        // Freeing the old arrays first keeps both sizes from being held at once.
        samplesX.reset();
        samplesY.reset();
        // Written now, so that the audio thread never meets a page the system has not yet given.
        samplesX = std::make_unique<std::atomic<float>[]>(static_cast<std::size_t>(pairs));
        samplesY = std::make_unique<std::atomic<float>[]>(static_cast<std::size_t>(pairs));
        for (std::int64_t i = 0; i < pairs; ++i)
        {
            samplesX[static_cast<std::size_t>(i)].store(0.0f, std::memory_order_relaxed);
            samplesY[static_cast<std::size_t>(i)].store(0.0f, std::memory_order_relaxed);
        }
        capacity.store(pairs);
    }
    rate.store(newRate);
    // Both counts restart at zero before recording turns on, so pair indices count from the new
    // recording's start.
    totalWritten.store(0);
    writeEnd.store(0);
    recording.store(true);
}

void TestSignalRecorder::stopWriting()
{
    // Paired with write(): either the audio thread sees recording false, or this sees its block and waits for it.
    recording.store(false);
    while (writing.load())
        std::this_thread::yield();
}

void TestSignalRecorder::write(const double* x, const double* y, int count) noexcept
{
    writing.store(true);
    if (recording.load() && y != nullptr && count > 0)
    {
        const auto size = capacity.load(std::memory_order_relaxed);
        const auto start = totalWritten.load(std::memory_order_relaxed);
        writeEnd.store(start + count, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        // With size 10 and start 27, the block begins at slot 7 and wraps to slot 0 after slot 9.
        auto at = start % size;
        for (int i = 0; i < count; ++i)
        {
            samplesX[static_cast<std::size_t>(at)].store(x != nullptr ? static_cast<float>(x[i]) : 0.0f,
                                                         std::memory_order_relaxed);
            samplesY[static_cast<std::size_t>(at)].store(static_cast<float>(y[i]), std::memory_order_relaxed);
            if (++at == size)
                at = 0;
        }
        totalWritten.store(start + count, std::memory_order_release);
    }
    writing.store(false);
}

std::size_t TestSignalRecorder::memoryBytes() const noexcept
{
    // Each pair holds two floats, one X and one Y.
    return static_cast<std::size_t>(capacity.load()) * 2 * sizeof(float);
}

bool TestSignalRecorder::read(std::int64_t from, std::int64_t count, float* x, float* y) const
{
    const auto size = capacity.load();
    const auto written = totalWritten.load(std::memory_order_acquire);
    // This rejects pairs not yet published and pairs already overwritten. With size 100 and 250
    // written, only pairs 150 to 249 can be read.
    if (size <= 0 || from < 0 || count < 0 || count > size || from + count > written || from < written - size)
        return false;
    // In at most two spans: up to the ring's end, then from its start.
    const auto copy = [](const std::atomic<float>* from, std::int64_t n, float* to) {
        for (std::int64_t i = 0; i < n; ++i)
            to[i] = from[i].load(std::memory_order_relaxed);
    };
    const auto at = from % size;
    const auto first = std::min(count, size - at);
    copy(samplesX.get() + at, first, x);
    copy(samplesY.get() + at, first, y);
    copy(samplesX.get(), count - first, x + first);
    copy(samplesY.get(), count - first, y + first);
    std::atomic_thread_fence(std::memory_order_acquire);
    // A block written meanwhile may have reached the oldest pairs copied.
    return writeEnd.load(std::memory_order_relaxed) - size <= from;
}
