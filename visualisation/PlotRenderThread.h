// The thread that composes the plot's frames off the message thread. The plot hands it the newest description of
// the frame (a copy; one that has not been started yet is replaced, so the newest data wins and nothing queues),
// and it composes into whichever of its two frames is not shown; the message thread draws the newest finished one.
// It sleeps while nothing new comes, never touches a component, and stops and joins in its destructor.
#pragma once

#include "visualisation/PlotComposer.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace ui_core
{
class PlotRenderThread
{
public:
    PlotRenderThread() = default;
    ~PlotRenderThread();

    // Message thread: replaces the description waiting to be composed (starting the thread on first use).
    void submit(const PlotInput& input);

    // Message thread: draws the newest finished frame into g (one opaque copy), and when it is not the one drawn
    // before, copies its primary trace (for the glow spill) into trace. False when no frame is finished yet.
    struct Shown
    {
        std::vector<juce::Point<float>> trace;
        TraceStroke stroke = TraceStroke::Polyline;
        std::uint64_t frames = 0; // the finished frame's number; 0 before the first
    };
    bool drawNewest(juce::Graphics& g, Shown& shown, std::optional<juce::Colour> underlay = std::nullopt);

    // Frames finished so far; the message thread repaints when this moves.
    std::uint64_t finishedFrames() const noexcept { return finished.load(std::memory_order_acquire); }
    // Times the traces were rasterised on the thread.
    int getTraceRenderCount() const noexcept { return traceRenders.load(std::memory_order_acquire); }
    // Whether a composition is running now.
    bool isComposing() const noexcept { return composing.load(std::memory_order_acquire); }

    // Waits until everything submitted is composed (tests, pictures and benchmarks); false after the timeout.
    bool waitUntilIdle(int timeoutMs);

    // Ends the thread after the frame in progress; later submissions are dropped.
    void stop();

private:
    struct Slot
    {
        ComposedFrame frame;
        bool drawable = false;
        std::vector<juce::Point<float>> trace;
        TraceStroke stroke = TraceStroke::Polyline;
        std::uint64_t number = 0;
    };

    void run();

    std::mutex lock;
    std::condition_variable wake, idle;
    PlotInput pending, working; // pending under the lock; working only on the thread
    bool hasPending = false, busy = false, stopping = false;
    Slot slots[2]; // slots[front] is shown, the other composed into; front changes under the lock
    int front = 0;
    PlotComposer composer; // only on the thread
    std::atomic<std::uint64_t> finished { 0 };
    std::atomic<int> traceRenders { 0 };
    std::atomic<bool> composing { false };
    std::thread thread;
};
} // namespace ui_core
