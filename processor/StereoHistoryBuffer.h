// Lock-free ring of the newest (X, Y) sample pairs: one writer (the audio thread), one reader (the message thread).
// A sequence counter (seqlock) lets the reader detect a write that overlapped its copy; a reader that keeps losing
// the race gets its own copy of the last consistent read instead of waiting.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

class StereoHistoryBuffer
{
public:
    static constexpr int kCapacity = 131072;

    StereoHistoryBuffer();

    // Writer side (audio thread, or the thread that calls prepareToPlay for reset). Never allocates, never waits.
    void push(double x, double y) noexcept;
    void pushBlock(const double* x, const double* y, int numSamples) noexcept;
    void reset() noexcept;

    // Reader side: the newest numPairs pairs, oldest first. Not safe for concurrent readers (it updates its cache).
    void getHistory(double* outX, double* outY, int numPairs) const noexcept;

    std::int64_t getTotalWritten() const noexcept { return totalWritten.load(std::memory_order_acquire); }
    int getCapacity() const noexcept { return capacity; }

private:
    friend class StereoHistoryBufferTestAccess;

    static constexpr int kReadAttempts = 3;

    std::uint64_t beginWrite() noexcept;
    void endWrite(std::uint64_t sequenceBefore) noexcept;
    void copyRing(double* outX, double* outY, int numPairs) const noexcept;
    void serveFromCache(double* outX, double* outY, int numPairs) const noexcept;

    // Ring values are relaxed atomics (plain moves on x86) so that the seqlock's deliberate races stay defined behaviour.
    std::vector<std::atomic<double>> bufferX;
    std::vector<std::atomic<double>> bufferY;
    std::atomic<std::uint64_t> sequence { 0 };
    std::atomic<int> writeIndex { 0 };
    std::atomic<std::int64_t> totalWritten { 0 };
    const int capacity = kCapacity;

    mutable std::vector<double> cacheX;
    mutable std::vector<double> cacheY;
    mutable int cacheCount = 0;
};
