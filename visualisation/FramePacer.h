// Demand-driven frame pacing: a request marks a frame pending, and a vertical blank turns it into one repaint
// when at least 16 ms have passed since the last one. The clock can be replaced for tests.
#pragma once

#include <functional>

namespace ui_core
{
class FramePacer
{
public:
    static constexpr double kMinimumIntervalMs = 16.0;

    using Clock = std::function<double()>; // monotonic milliseconds

    explicit FramePacer(std::function<void()> frameCallback);

    void request() noexcept { pending = true; }

    // Called on every vertical blank; returns true when it fired a frame.
    bool verticalBlank();

    bool isPending() const noexcept { return pending; }
    double lastFrameTime() const noexcept { return lastFrame; }

    void setClock(Clock newClock);

    // Microsecond-resolution monotonic time in milliseconds.
    static double monotonicMilliseconds();

private:
    std::function<void()> onFrame;
    Clock clock;
    bool pending = false;
    double lastFrame = 0.0;
};
} // namespace ui_core
