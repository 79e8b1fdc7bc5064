// One job at a time on a thread of its own, whose answer runs on the message thread unless its owner has gone or
// cancelled it meanwhile. The owner's destructor cancels and joins, so no job outlives it and no answer finds it gone.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class BackgroundJob
{
public:
    BackgroundJob() = default;
    ~BackgroundJob();

    // What the job hands back: run on the message thread.
    using Answer = std::function<void()>;
    // work runs on the job's thread; it may look at cancelled to stop early, and returns the answer (or nothing).
    using Work = std::function<Answer(const std::atomic<bool>& cancelled)>;

    // False, and nothing runs, while a job is running or when no thread can be started.
    bool start(Work work);
    // The running job's answer is dropped; the job sees cancelled and may end early.
    void cancel();
    // Message thread: true from start until the answer has run, or was dropped.
    bool isRunning() const noexcept { return running.load(); }

private:
    struct Ticket
    {
        std::atomic<bool> cancelled { false };
    };

    std::thread worker;
    std::atomic<bool> running { false };
    std::shared_ptr<Ticket> current;

    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;
};
