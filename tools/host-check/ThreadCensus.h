// Watches this process's threads from the outside of the plug-in: the refit runs on an unnamed std::thread started
// from the message thread, so it appears as a new thread carrying the message thread's name.
#pragma once

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <thread>

class ThreadCensus
{
public:
    // Takes the baseline: threads alive now are never counted as new.
    ThreadCensus();
    ~ThreadCensus();

    // Polls in the background until stopWatching(), noting any new thread named like the message thread.
    void startWatching();
    void stopWatching();
    bool sawNewThread() const { return seen.load(); }

    // True while a thread that was not in the baseline and is named like the message thread is alive.
    bool newThreadAliveNow() const;

    // This process's threads now, as how many carry each name.
    static std::map<std::string, int> namesNow();

    // How many of this process's threads carry the given name now.
    static int threadsNamed(const std::string& name);

private:
    std::set<int> baseline;
    std::string messageThreadName;
    std::atomic<bool> seen { false };
    std::atomic<bool> watching { false };
    std::thread poller;
};
