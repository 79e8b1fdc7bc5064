// Runs the JUCE message queue from a test until a condition holds, as a host's message loop would.
#pragma once

#include <juce_events/juce_events.h>

#include <chrono>
#include <functional>
#include <thread>

namespace juce
{
// JUCE's own single-message dispatch, which its run loop calls; plug-in builds have no public modal loop.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

// True when done() became true before the timeout.
inline bool pumpMessagesUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (! done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue(true))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Runs the callbacks already posted (asynchronous updates and deferred deletions), without waiting for new ones.
inline void runPendingMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
}

// Delivers every message already queued (and those they queue in turn) for the given time.
inline void pumpMessagesFor(std::chrono::milliseconds duration)
{
    pumpMessagesUntil([] { return false; }, duration);
}
