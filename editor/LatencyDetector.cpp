#include "editor/LatencyDetector.h"

#include "estimation/SampleScreening.h"

#include <juce_events/juce_events.h>

LatencyDetector::~LatencyDetector()
{
    alive->store(false);
    if (worker.joinable())
        worker.join();
}

bool LatencyDetector::start(std::vector<double> x, std::vector<double> y,
                            std::function<void(const Service::LatencyEstimate&)> onResult)
{
    if (running.load())
        return false;
    if (worker.joinable())
        worker.join(); // the previous estimate has posted its result and is ending

    running.store(true);
    try
    {
        worker = std::thread([this, flag = alive, x = std::move(x), y = std::move(y), onResult = std::move(onResult)]() mutable {
            // A host can deliver NaN, infinite or glitch samples; they would spoil the whole correlation.
            Service::SampleScreening::silenceBad(x);
            Service::SampleScreening::silenceBad(y);
            const auto estimate = Service::LatencyEstimation::estimate(x, y);
            // Cleared on the message thread, so that a second request cannot start before this result is seen.
            juce::MessageManager::callAsync([this, flag, estimate, onResult] {
                if (! flag->load())
                    return;
                running.store(false);
                if (onResult)
                    onResult(estimate);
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
