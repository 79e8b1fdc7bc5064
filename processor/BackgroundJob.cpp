#include "processor/BackgroundJob.h"

#include <juce_events/juce_events.h>

BackgroundJob::~BackgroundJob()
{
    cancel();
    if (worker.joinable())
        worker.join();
}

void BackgroundJob::cancel()
{
    if (current != nullptr)
        current->cancelled.store(true);
    running.store(false);
}

bool BackgroundJob::start(Work work)
{
    if (running.load())
        return false;
    if (worker.joinable())
        worker.join(); // the previous job has posted its answer and is ending

    current = std::make_shared<Ticket>();
    running.store(true);
    try
    {
        worker = std::thread([this, ticket = current, work = std::move(work)] {
            auto answer = work(ticket->cancelled);
            if (ticket->cancelled.load())
                return;
            // The ticket, not this object, is checked first: a cancelled job's owner may be gone by then.
            juce::MessageManager::callAsync([this, ticket, answer = std::move(answer)] {
                if (ticket->cancelled.load())
                    return;
                running.store(false);
                if (answer)
                    answer();
            });
        });
    }
    catch (const std::exception&)
    {
        running.store(false);
        return false;
    }
    return true;
}
