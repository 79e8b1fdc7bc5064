#include "visualisation/PlotRenderThread.h"

#include <chrono>

#include <pthread.h>

namespace ui_core
{
PlotRenderThread::~PlotRenderThread()
{
    stop();
}

void PlotRenderThread::stop()
{
    {
        const std::lock_guard<std::mutex> guard(lock);
        stopping = true;
    }
    wake.notify_all();
    if (thread.joinable())
        thread.join();
    idle.notify_all();
}

void PlotRenderThread::submit(const PlotInput& input)
{
    {
        const std::lock_guard<std::mutex> guard(lock);
        if (stopping)
            return;
        // Assignment keeps the vectors' storage: once they have grown, a hand-over allocates nothing.
        pending.style = input.style;
        pending.rects = input.rects;
        pending.width = input.width;
        pending.height = input.height;
        pending.scale = input.scale;
        pending.gridStrength = input.gridStrength;
        pending.dots = input.dots;
        pending.timeMode = input.timeMode;
        pending.staticLook = input.staticLook;
        pending.bezelLook = input.bezelLook;
        pending.generation = input.generation;
        for (int t = 0; t < 2; ++t)
            pending.traces[t].assign(input.traces[t].begin(), input.traces[t].end());
        hasPending = true;
        if (! thread.joinable())
        {
            thread = std::thread([this] { run(); });
            // Named at once, so that whatever watches the process's threads knows it by its own name.
            pthread_setname_np(thread.native_handle(), "PlotRender");
        }
    }
    wake.notify_one();
}

void PlotRenderThread::run()
{
    std::unique_lock<std::mutex> guard(lock);
    for (;;)
    {
        wake.wait(guard, [this] { return stopping || hasPending; });
        if (stopping)
            return;
        std::swap(pending, working);
        hasPending = false;
        busy = true;
        auto& slot = slots[1 - front]; // not shown, so the message thread never reads it while front stays
        guard.unlock();

        composing.store(true, std::memory_order_release);
        const int rendersBefore = composer.getTraceRenderCount();
        slot.drawable = composer.compose(working, slot.frame);
        traceRenders.fetch_add(composer.getTraceRenderCount() - rendersBefore, std::memory_order_acq_rel);
        slot.trace.assign(working.traces[PlotComposer::kPrimary].begin(), working.traces[PlotComposer::kPrimary].end());
        slot.stroke = traceStrokeFor(working);
        composing.store(false, std::memory_order_release);

        guard.lock();
        front = 1 - front;
        slot.number = finished.load(std::memory_order_relaxed) + 1;
        finished.store(slot.number, std::memory_order_release);
        busy = false;
        idle.notify_all();
    }
}

bool PlotRenderThread::drawNewest(juce::Graphics& g, Shown& shown, std::optional<juce::Colour> underlay)
{
    // The copy runs under the lock, so the thread cannot make this frame the one it composes into meanwhile; it
    // waits at most that long before showing its next frame.
    const std::lock_guard<std::mutex> guard(lock);
    const auto& slot = slots[front];
    if (slot.number == 0 || ! slot.drawable)
        return false;
    slot.frame.frame.draw(g, underlay);
    if (slot.number != shown.frames)
    {
        shown.trace.assign(slot.trace.begin(), slot.trace.end());
        shown.stroke = slot.stroke;
        shown.frames = slot.number;
    }
    return true;
}

bool PlotRenderThread::waitUntilIdle(int timeoutMs)
{
    std::unique_lock<std::mutex> guard(lock);
    return idle.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                         [this] { return stopping || (! hasPending && ! busy); });
}
} // namespace ui_core
