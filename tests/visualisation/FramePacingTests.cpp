// Frame pacing: requests at any rate give at most one repaint per 16 ms, and the last request is never lost.
#include "VisTestSupport.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
TEST(FramePacing, MillisecondRequestsRepaintAtMostEvery16MsAndOnceMoreAfterTheLast)
{
    ui_core::WaveformVisualizer plot;
    plot.setBounds(0, 0, 100, 100);
    double clock = 1000.0;
    auto& pacer = plot.getFramePacer();
    pacer.setClock([&] { return clock; });
    std::vector<double> frames;
    plot.onFrameRendered = [&] { frames.push_back(clock); };

    // Requests every millisecond for 200 ms; the display blanks every millisecond as well (the worst case).
    for (int ms = 0; ms < 200; ++ms)
    {
        plot.requestPaint();
        pacer.verticalBlank();
        clock += 1.0;
    }
    const auto duringRequests = frames.size();
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_GE(frames[i] - frames[i - 1], 16.0);
    EXPECT_GE(duringRequests, 200u / 17u); // paced, not starved
    EXPECT_LE(duringRequests, 200u / 16u + 1u);

    // The last request (at 1199 ms) came less than 16 ms after the last frame: it stays pending and fires later.
    EXPECT_TRUE(pacer.isPending());
    for (int ms = 0; ms < 40; ++ms)
    {
        pacer.verticalBlank();
        clock += 1.0;
    }
    EXPECT_EQ(frames.size(), duringRequests + 1);
    EXPECT_FALSE(pacer.isPending());
    EXPECT_GE(frames.back() - frames[frames.size() - 2], 16.0);

    // Without a request, blanks do nothing.
    for (int ms = 0; ms < 40; ++ms, clock += 1.0)
        pacer.verticalBlank();
    EXPECT_EQ(frames.size(), duringRequests + 1);
}

TEST(FramePacing, APacedFrameRepaintsThePlotAndTheGlowKeepsTheLoopRunningFor30Frames)
{
    ui_core::WaveformVisualizer plot;
    plot.setBounds(0, 0, 120, 80);
    auto style = vis_test::plainStyle();
    style.glowEnabled = true;
    plot.setStyle(style);
    plot.setVisible(true);
    double clock = 0.0;
    plot.getFramePacer().setClock([&] { return clock; });

    plot.setPoints(vis_test::tanhCurve(64));
    int paints = 0;
    // Each frame: a blank 20 ms later, then the paint the repaint asked for.
    for (int frame = 0; frame < 40; ++frame)
    {
        clock += 20.0;
        if (! plot.getFramePacer().verticalBlank())
            break;
        vis_test::paint(plot);
        ++paints;
    }
    EXPECT_EQ(paints, 30) << "the countdown set by setPoints keeps 30 frames coming, then the loop stops";
    EXPECT_EQ(plot.getPrimaryRenderer().framesRemaining, 0);

    style.glowEnabled = false;
    plot.setStyle(style);
    paints = 0;
    for (int frame = 0; frame < 5; ++frame)
    {
        clock += 20.0;
        if (plot.getFramePacer().verticalBlank())
            ++paints, vis_test::paint(plot);
    }
    EXPECT_EQ(paints, 1) << "without glow one change gives one frame";
}

TEST(FramePacing, RealClockTimerDrivenRequestsStayPaced)
{
    // Requests from a 1 ms timer and blanks from another: whatever the scheduling, frames are 16 ms apart as seen
    // by the pacer's own clock, and the final request is served.
    ui_core::WaveformVisualizer plot;
    std::vector<double> frames;
    plot.onFrameRendered = [&] { frames.push_back(ui_core::FramePacer::monotonicMilliseconds()); };

    struct Ticker : juce::Timer
    {
        std::function<void()> f;
        void timerCallback() override { f(); }
    } requester, blanker;
    int requests = 0;
    double lastRequest = 0.0;
    requester.f = [&]
    {
        plot.requestPaint();
        lastRequest = ui_core::FramePacer::monotonicMilliseconds();
        if (++requests == 100)
            requester.stopTimer();
    };
    blanker.f = [&] { plot.getFramePacer().verticalBlank(); };
    requester.startTimer(1);
    blanker.startTimer(1);

    ASSERT_TRUE(pumpMessagesUntil([&] { return requests >= 100 && ! plot.getFramePacer().isPending(); }));
    blanker.stopTimer();
    ASSERT_FALSE(frames.empty());
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_GE(frames[i] - frames[i - 1], 16.0 - 1e-6);
    EXPECT_GE(frames.back(), lastRequest) << "the last request got a frame of its own";
}
} // namespace
