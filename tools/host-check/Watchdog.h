// Ends the process when a step of a check hangs, so that a deadlock reads as a failure rather than as CTest's timeout.
#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <thread>

class Watchdog
{
public:
    Watchdog(juce::String stepName, std::chrono::seconds limit) : name(std::move(stepName))
    {
        thread = std::thread([this, limit] {
            std::unique_lock<std::mutex> lock(mutex);
            if (! finished.wait_for(lock, limit, [this] { return done; }))
            {
                std::cout << "  FAIL  " << name << ": still running after " << limit.count() << " s, stopping\n"
                          << std::flush;
                std::_Exit(3);
            }
        });
    }

    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        finished.notify_all();
        thread.join();
    }

private:
    juce::String name;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread thread;
};
