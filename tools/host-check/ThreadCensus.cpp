/*
 * Lists this process's threads from /proc/self/task and reads each one's name from its comm file.
 * The constructor records every thread id alive then, plus the name of the thread whose id is the
 * process id. newThreadAliveNow looks for a thread outside that baseline carrying that name.
 * startWatching runs a poller that checks every 200 µs and latches seen; stopWatching, also called
 * by the destructor, clears the flag and joins it.
 */
#include "ThreadCensus.h"

#include <chrono>
#include <dirent.h>
#include <fstream>
#include <pthread.h>
#include <unistd.h>
#include <vector>

namespace
{
std::vector<int> threadIds()
{
    std::vector<int> ids;
    if (DIR* tasks = opendir("/proc/self/task"))
    {
        while (const dirent* entry = readdir(tasks))
            if (entry->d_name[0] != '.')
                ids.push_back(std::atoi(entry->d_name));
        closedir(tasks);
    }
    return ids;
}

std::string threadName(int id)
{
    // A thread that has ended leaves the file unopened, so its name reads as empty.
    std::ifstream file("/proc/self/task/" + std::to_string(id) + "/comm");
    std::string name;
    std::getline(file, name);
    return name;
}
} // namespace

ThreadCensus::ThreadCensus() : messageThreadName(threadName(static_cast<int>(getpid())))
{
    for (const int id : threadIds())
        baseline.insert(id);
}

ThreadCensus::~ThreadCensus() { stopWatching(); }

std::map<std::string, int> ThreadCensus::namesNow()
{
    std::map<std::string, int> names;
    for (const int id : threadIds())
        ++names[threadName(id)];
    return names;
}

int ThreadCensus::threadsNamed(const std::string& name)
{
    int count = 0;
    for (const int id : threadIds())
        count += threadName(id) == name ? 1 : 0;
    return count;
}

bool ThreadCensus::newThreadAliveNow() const
{
    for (const int id : threadIds())
        if (baseline.count(id) == 0 && threadName(id) == messageThreadName)
            return true;
    return false;
}

void ThreadCensus::startWatching()
{
    watching = true;
    poller = std::thread([this] {
        // Renamed at once so that the census never counts its own poller.
        pthread_setname_np(pthread_self(), "ThreadCensus");
        while (watching.load())
        {
            if (newThreadAliveNow())
                seen = true;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
}

void ThreadCensus::stopWatching()
{
    watching = false;
    if (poller.joinable())
        poller.join();
}
