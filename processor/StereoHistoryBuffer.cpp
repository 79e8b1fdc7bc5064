/*
 * Keeps the newest kCapacity (X, Y) pairs in a ring of relaxed atomics and gives one reader a
 * consistent copy without locks. Each writer call wraps its stores in beginWrite and endWrite. As
 * a result, sequence is odd while a write is in progress and rises by two for each finished one.
 * getHistory copies the ring and keeps the copy only if sequence was even and unchanged across it.
 * Otherwise it retries, then falls back to cacheX and cacheY, its last accepted copy.
 */
#include "processor/StereoHistoryBuffer.h"

#include <algorithm>

StereoHistoryBuffer::StereoHistoryBuffer()
    : bufferX(static_cast<size_t>(kCapacity)),
      bufferY(static_cast<size_t>(kCapacity)),
      cacheX(static_cast<size_t>(kCapacity), 0.0),
      cacheY(static_cast<size_t>(kCapacity), 0.0)
{
    for (size_t i = 0; i < bufferX.size(); ++i)
    {
        bufferX[i].store(0.0, std::memory_order_relaxed);
        bufferY[i].store(0.0, std::memory_order_relaxed);
    }
}

std::uint64_t StereoHistoryBuffer::beginWrite() noexcept
{
    // Only one writer exists, so a plain load and store replace a read-modify-write: for example 4
    // becomes 5 here, and endWrite then stores 6.
    const auto s = sequence.load(std::memory_order_relaxed);
    sequence.store(s + 1, std::memory_order_relaxed);
    // The odd value must be visible before any ring write of this bracket.
    std::atomic_thread_fence(std::memory_order_release);
    return s;
}

void StereoHistoryBuffer::endWrite(std::uint64_t sequenceBefore) noexcept
{
    // Release orders every ring store of the bracket before the even value that a reader acquires.
    sequence.store(sequenceBefore + 2, std::memory_order_release);
}

void StereoHistoryBuffer::push(double x, double y) noexcept
{
    const auto s = beginWrite();
    const auto slot = static_cast<size_t>(writeIndex.load(std::memory_order_relaxed));
    bufferX[slot].store(x, std::memory_order_relaxed);
    bufferY[slot].store(y, std::memory_order_relaxed);
    // Wraps the index: slot 131071 goes to 0.
    writeIndex.store(static_cast<int>((slot + 1) % static_cast<size_t>(capacity)), std::memory_order_relaxed);
    totalWritten.fetch_add(1, std::memory_order_relaxed);
    endWrite(s);
}

void StereoHistoryBuffer::pushBlock(const double* x, const double* y, int numSamples) noexcept
{
    // One bracket covers the whole block, so a successful read sees all of it or none; with
    // numSamples of zero or less nothing is stored, and the max keeps totalWritten from falling.
    const auto s = beginWrite();
    int slot = writeIndex.load(std::memory_order_relaxed);
    for (int i = 0; i < numSamples; ++i)
    {
        bufferX[static_cast<size_t>(slot)].store(x[i], std::memory_order_relaxed);
        bufferY[static_cast<size_t>(slot)].store(y[i], std::memory_order_relaxed);
        if (++slot == capacity)
            slot = 0;
    }
    writeIndex.store(slot, std::memory_order_relaxed);
    totalWritten.fetch_add(std::max(numSamples, 0), std::memory_order_relaxed);
    endWrite(s);
}

void StereoHistoryBuffer::reset() noexcept
{
    const auto s = beginWrite();
    for (size_t i = 0; i < bufferX.size(); ++i)
    {
        bufferX[i].store(0.0, std::memory_order_relaxed);
        bufferY[i].store(0.0, std::memory_order_relaxed);
    }
    writeIndex.store(0, std::memory_order_relaxed);
    totalWritten.store(0, std::memory_order_relaxed);
    // The reader's cache is cleared as well, so a fallback after reset never returns pairs from
    // before it.
    std::fill(cacheX.begin(), cacheX.end(), 0.0);
    std::fill(cacheY.begin(), cacheY.end(), 0.0);
    cacheCount = 0;
    endWrite(s);
}

void StereoHistoryBuffer::copyRing(double* outX, double* outY, int numPairs) const noexcept
{
    // Example: writeIndex 10 and numPairs 20 give start 131062, so ten pairs come from the end of
    // the ring, then ten from slots 0 to 9.
    const int start = (writeIndex.load(std::memory_order_relaxed) - numPairs + capacity) % capacity;
    const int firstRun = capacity - start;
    const int inFirstRun = firstRun > numPairs ? numPairs : firstRun;

    for (int i = 0; i < inFirstRun; ++i)
    {
        outX[i] = bufferX[static_cast<size_t>(start + i)].load(std::memory_order_relaxed);
        outY[i] = bufferY[static_cast<size_t>(start + i)].load(std::memory_order_relaxed);
    }
    for (int i = inFirstRun; i < numPairs; ++i)
    {
        outX[i] = bufferX[static_cast<size_t>(i - inFirstRun)].load(std::memory_order_relaxed);
        outY[i] = bufferY[static_cast<size_t>(i - inFirstRun)].load(std::memory_order_relaxed);
    }
}

void StereoHistoryBuffer::serveFromCache(double* outX, double* outY, int numPairs) const noexcept
{
    // Copies at most cacheCount pairs and zero-fills the rest of the output.
    const int fromCache = std::clamp(cacheCount, 0, numPairs);
    std::copy_n(cacheX.begin(), fromCache, outX);
    std::copy_n(cacheY.begin(), fromCache, outY);
    std::fill(outX + fromCache, outX + numPairs, 0.0);
    std::fill(outY + fromCache, outY + numPairs, 0.0);
}

void StereoHistoryBuffer::getHistory(double* outX, double* outY, int numPairs) const noexcept
{
    if (numPairs <= 0)
        return;
    // More pairs than the ring holds would read past it; the oldest slots then simply repeat nothing but zeros.
    const int fromRing = std::min(numPairs, capacity);
    const int leadingZeros = numPairs - fromRing;

    for (int attempt = 0; attempt < kReadAttempts; ++attempt)
    {
        const auto before = sequence.load(std::memory_order_acquire);
        // Odd means a write is in progress, so the ring is not read; the cache answers only when
        // it covers all numPairs, otherwise the loop retries at once without waiting.
        if ((before & 1u) != 0)
        {
            if (cacheCount >= numPairs)
            {
                serveFromCache(outX, outY, numPairs);
                return;
            }
            continue;
        }

        std::fill(outX, outX + leadingZeros, 0.0);
        std::fill(outY, outY + leadingZeros, 0.0);
        copyRing(outX + leadingZeros, outY + leadingZeros, fromRing);

        // The fence keeps the relaxed ring loads before this second check; a changed sequence
        // means a write overlapped the copy.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (sequence.load(std::memory_order_relaxed) != before)
            continue;

        // Only a request the ring can fill is cached, so cacheCount never exceeds capacity.
        if (capacity >= numPairs)
        {
            std::copy_n(outX, numPairs, cacheX.begin());
            std::copy_n(outY, numPairs, cacheY.begin());
            cacheCount = numPairs;
        }
        return;
    }

    // Every attempt failed, so the last accepted copy answers, zero-padded.
    serveFromCache(outX, outY, numPairs);
}
