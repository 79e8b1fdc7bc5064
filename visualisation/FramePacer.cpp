/*
 * Paces repaints on demand: request sets a pending flag, and verticalBlank turns it into one
 * onFrame call once at least kMinimumIntervalMs has passed since the last frame. The clock
 * defaults to steady_clock in milliseconds and setClock can replace it.
 */
#include "visualisation/FramePacer.h"

#include <chrono>

namespace ui_core
{
FramePacer::FramePacer(std::function<void()> frameCallback) : onFrame(std::move(frameCallback)), clock(&monotonicMilliseconds)
{
}

double FramePacer::monotonicMilliseconds()
{
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return (double) us.count() / 1000.0;
}

void FramePacer::setClock(Clock newClock)
{
    clock = newClock != nullptr ? std::move(newClock) : Clock(&monotonicMilliseconds);
}

bool FramePacer::verticalBlank()
{
    if (! pending)
        return false;
    const double now = clock();
    // A blank that comes too soon leaves the request pending for a later blank.
    if (now - lastFrame < kMinimumIntervalMs)
        return false;
    pending = false;
    lastFrame = now;
    if (onFrame)
        onFrame();
    return true;
}
} // namespace ui_core
