/*
 * Runs numbered shares of a job at once, one thread per share beyond the first, and splits a list
 * of costed items into contiguous shares of about equal cost. runInParallel starts every thread
 * before running share 0 on the caller. It joins every thread before it rethrows the first
 * exception caught. splitByCost walks the running cost once and places each boundary where an
 * item's midpoint reaches that share's target.
 */
#include "estimation/Parallel.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>

namespace Service::estimation
{

unsigned defaultThreadCount()
{
    // hardware_concurrency may return 0 when the count is unknown, which the clamp turns into 1.
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(cores, 1u, 8u);
}

void runInParallel(unsigned shares, const std::function<void(unsigned)>& task)
{
    if (shares == 0)
        return;

    std::mutex errorLock;
    std::exception_ptr firstError;
    // The lambda holds errorLock and firstError by reference; they stay alive because every thread
    // is joined before the function returns.
    auto runGuarded = [&](unsigned share) {
        try
        {
            task(share);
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
    threads.reserve(shares - 1);
    std::vector<unsigned> notStarted;
    notStarted.reserve(shares);
    for (unsigned share = 1; share < shares; ++share)
    {
        try
        {
            // Starting a thread can throw; that share is then kept for the caller to run after
            // share 0.
            threads.emplace_back(runGuarded, share);
        }
        catch (...)
        {
            notStarted.push_back(share);
        }
    }

    runGuarded(0);
    for (unsigned share : notStarted)
        runGuarded(share);
    // Every thread is joined before rethrowing, since destroying a joinable std::thread ends the
    // program.
    for (std::thread& thread : threads)
        thread.join();

    if (firstError)
        std::rethrow_exception(firstError);
}

std::vector<std::size_t> splitByCost(const std::vector<double>& costs, unsigned shares)
{
    shares = std::max(shares, 1u);
    double total = 0.0;
    for (double cost : costs)
        total += cost;

    std::vector<std::size_t> bounds(shares + 1, costs.size());
    bounds[0] = 0;
    double running = 0.0;
    std::size_t index = 0;
    for (unsigned share = 1; share < shares; ++share)
    {
        const double target = total * share / shares;
        // An item goes to the earlier share while its midpoint lies before the target: for costs
        // {1,1,1,1} and 2 shares the target is 2, two items pass, and the bounds are {0,2,4}.
        while (index < costs.size() && running + costs[index] * 0.5 < target)
            running += costs[index++];
        bounds[share] = index;
    }
    return bounds;
}

} // namespace Service::estimation
