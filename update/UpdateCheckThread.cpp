/*
 * Runs one update check on a background thread: run() fetches the version record through the fetch
 * member and posts the reply to the message thread, unless a stop was asked. requestStop() raises
 * the exit flag and cancels the fetch, which lets stopAndWait() and the destructor end the thread
 * quickly.
 */
#include "update/UpdateCheckThread.h"

#include "update/UpdateServer.h"

#include <OndrelVersion.h>

#include <juce_events/juce_events.h>

const char* const UpdateCheckThread::kCurrentVersion = ondrel::kProductVersion;

UpdateCheckThread::UpdateCheckThread(Delivery deliverTo, juce::String version, std::chrono::milliseconds limit)
    : juce::Thread("UpdateCheck"), currentVersion(std::move(version)), deliver(std::move(deliverTo)), timeLimit(limit)
{
}

UpdateCheckThread::~UpdateCheckThread()
{
    // A cancelled fetch returns within milliseconds; the wait only guards against a thread that never started.
    stopAndWait(1000);
    // Waits without limit if the thread outlived the second, so run() never uses members that are
    // being destroyed.
    stopThread(-1);
}

void UpdateCheckThread::start()
{
    startThread(juce::Thread::Priority::low);
}

void UpdateCheckThread::requestStop()
{
    signalThreadShouldExit();
    fetch.cancel();
}

bool UpdateCheckThread::stopAndWait(int timeoutMs)
{
    requestStop();
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax(0, timeoutMs);
    while (isThreadRunning())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;
        juce::Thread::sleep(2);
    }
    return true;
}

void UpdateCheckThread::run()
{
    if (threadShouldExit())
        return;
    auto reply = fetch.get(UpdateServer::versionAddress(), timeLimit, UpdateServer::trustedCertificates());
    // A stop asked during the fetch means nothing is posted.
    if (threadShouldExit())
        return;
    // Captures copies rather than this, so the posted call never touches a destroyed thread
    // object.
    juce::MessageManager::callAsync([deliverTo = deliver, reply = std::move(reply), version = currentVersion] {
        if (deliverTo)
            deliverTo(reply, version);
    });
}
