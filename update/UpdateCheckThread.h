// The background half of the update check: one GET of the version record on a thread named "UpdateCheck", handed
// to the message thread by one posted call. Nothing is posted once a stop has been asked for.
#pragma once

#include "update/UpdateReplyFetch.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <functional>

class UpdateCheckThread : public juce::Thread
{
public:
    // Runs on the message thread. It outlives the thread object (it travels with the posted call), so it must
    // carry its own liveness token, such as a Component::SafePointer to the editor.
    using Delivery = std::function<void(const UpdateReplyFetch::Result& reply, const juce::String& currentVersion)>;

    explicit UpdateCheckThread(Delivery deliver, juce::String currentVersion = kCurrentVersion,
                               std::chrono::milliseconds timeLimit = UpdateReplyFetch::kDefaultTimeLimit);
    ~UpdateCheckThread() override;

    // Starts the check at low priority.
    void start();

    // Any thread: the thread ends without posting, and a fetch in progress returns at once.
    void requestStop();

    // requestStop(), then waits for the thread to end, checking every 2 ms. False if it still ran after timeoutMs.
    bool stopAndWait(int timeoutMs);

    void run() override;

    static const char* const kCurrentVersion;

    const juce::String currentVersion;

private:
    Delivery deliver;
    const std::chrono::milliseconds timeLimit;
    UpdateReplyFetch fetch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(UpdateCheckThread)
};
