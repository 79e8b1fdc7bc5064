#include "editor/LatencyDetector.h"

#include "estimation/SampleScreening.h"

bool LatencyDetector::start(std::vector<double> x, std::vector<double> y,
                            std::function<void(const Service::LatencyEstimate&)> onResult)
{
    return job.start([x = std::move(x), y = std::move(y), onResult = std::move(onResult)](
                         const std::atomic<bool>&) mutable -> BackgroundJob::Answer {
        // A host can deliver NaN, infinite or glitch samples; they would spoil the whole correlation.
        Service::SampleScreening::silenceBad(x);
        Service::SampleScreening::silenceBad(y);
        const auto estimate = Service::LatencyEstimation::estimate(x, y);
        return [estimate, onResult] {
            if (onResult)
                onResult(estimate);
        };
    });
}
