#include "estimation/Parallel.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>

namespace Service::estimation
{

unsigned defaultThreadCount()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(cores, 1u, 8u);
}

void runParts(unsigned parts, const std::function<void(unsigned)>& task)
{
    if (parts == 0)
        return;

    std::mutex errorLock;
    std::exception_ptr firstError;
    auto runGuarded = [&](unsigned part) {
        try
        {
            task(part);
        }
        catch (...)
        {
            const std::lock_guard<std::mutex> lock(errorLock);
            if (!firstError)
                firstError = std::current_exception();
        }
    };

    // Both lists are reserved before any thread starts, so nothing below can throw while threads run.
    std::vector<std::thread> threads;
    threads.reserve(parts - 1);
    std::vector<unsigned> notStarted;
    notStarted.reserve(parts);
    for (unsigned part = 1; part < parts; ++part)
    {
        try
        {
            threads.emplace_back(runGuarded, part);
        }
        catch (...)
        {
            notStarted.push_back(part);
        }
    }

    runGuarded(0);
    for (unsigned part : notStarted)
        runGuarded(part);
    for (std::thread& thread : threads)
        thread.join();

    if (firstError)
        std::rethrow_exception(firstError);
}

std::vector<std::size_t> splitByCost(const std::vector<double>& costs, unsigned parts)
{
    parts = std::max(parts, 1u);
    double total = 0.0;
    for (double cost : costs)
        total += cost;

    std::vector<std::size_t> bounds(parts + 1, costs.size());
    bounds[0] = 0;
    double running = 0.0;
    std::size_t index = 0;
    for (unsigned part = 1; part < parts; ++part)
    {
        const double target = total * part / parts;
        while (index < costs.size() && running + costs[index] * 0.5 < target)
            running += costs[index++];
        bounds[part] = index;
    }
    return bounds;
}

} // namespace Service::estimation
