// The recording of a test signal while it plays: a ring of (X, Y) samples that the audio thread fills while the
// editor is open, sized beforehand for the longest test signal at the session's rate. The audio thread only writes
// samples and a count (no lock, no allocation, no wait); the message thread and a worker read behind it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class TestSignalRecorder
{
public:
    // Extra room beyond the longest signal: the lead before the marker and the time a worker needs to copy it out.
    static constexpr double kSlackSeconds = 4.0;

    // The pairs held at a rate: the longest test signal and the slack.
    static std::int64_t capacityFor(double rate);

    // Message thread: wanted while the editor is open. Allocates at the rate the processor was prepared with (or at
    // the next prepare when none is known yet) and starts recording.
    void open(double rate);
    // Message thread: stops recording, waits for a block being written (microseconds) and frees the memory.
    void close();
    // prepareToPlay (no audio running): follows a new rate while open.
    void prepare(double rate);

    // Audio thread. x may be null (no sidechain): X is recorded as silence.
    void write(const double* x, const double* y, int count) noexcept;

    bool isRecording() const noexcept { return recording.load(); }
    double getRate() const noexcept { return rate.load(); }
    std::int64_t getCapacity() const noexcept { return capacity.load(); }
    // Pairs written since the recording was opened.
    std::int64_t getTotalWritten() const noexcept { return totalWritten.load(std::memory_order_acquire); }
    // Bytes held for the recording.
    std::size_t memoryBytes() const noexcept;

    // Copies pairs [from, from + count) (counted as getTotalWritten counts) into x and y. False when part of them is
    // not written yet or was overwritten meanwhile (the reader fell more than the capacity behind).
    bool read(std::int64_t from, std::int64_t count, float* x, float* y) const;

private:
    void allocate(double newRate);
    void stopWriting();

    std::mutex openClose; // never taken by the audio thread
    bool wanted = false;
    // Relaxed atomics (plain moves on x86), so that a read the writer laps, which read() reports, stays defined.
    std::unique_ptr<std::atomic<float>[]> samplesX, samplesY;
    std::atomic<std::int64_t> capacity { 0 };
    std::atomic<double> rate { 0.0 };
    std::atomic<bool> recording { false };
    std::atomic<bool> writing { false };
    // Published after a block's samples (release); writeEnd is raised before them, so a reader can tell that a block
    // in progress may have overwritten what it copied.
    std::atomic<std::int64_t> totalWritten { 0 };
    std::atomic<std::int64_t> writeEnd { 0 };
};
