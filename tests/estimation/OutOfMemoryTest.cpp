#include "CaptureSignals.h"

#include "estimation/TransferFunctionCaptureService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

// Allocations in this test program go through these operators; while a limit is set, any single request
// above it fails as it would on a machine out of memory.
namespace
{
std::atomic<std::size_t> allocationLimit{0}; // 0: no limit
std::atomic<int> refusedAllocations{0};

void* allocate(std::size_t size)
{
    const std::size_t limit = allocationLimit.load();
    if (limit != 0 && size > limit)
    {
        ++refusedAllocations;
        throw std::bad_alloc();
    }
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
// The non-throwing forms must allocate the same way, since the plain delete below frees their blocks too.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate(size);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate(size);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
void operator delete(void* block) noexcept
{
    std::free(block);
}
void operator delete[](void* block) noexcept
{
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}

namespace
{
using Capture = Service::TransferFunctionCaptureService;

class OutOfMemory : public ::testing::Test
{
protected:
    void TearDown() override
    {
        allocationLimit = 0;
    }
};

TEST_F(OutOfMemory, AnEstimationThatCannotAllocateFailsInsteadOfThrowing)
{
    CaptureSignals::Capture c = CaptureSignals::throughDevice(CaptureSignals::sine(997.0, 48000.0, 65536),
                                                              [](double v) { return std::tanh(2.0 * v); });
    // Limits that stop the estimation at different depths: at the normalised copies (512 KiB each), at
    // the point lists and the worker threads' buffers, at the per-bin curves (128 KiB).
    for (std::size_t limit : {std::size_t{500} << 10, std::size_t{200} << 10, std::size_t{100} << 10, std::size_t{16} << 10})
    {
        for (std::uint8_t strategy : {Capture::kStrategyODR, Capture::kStrategyMean, Capture::kStrategyAdaptive})
        {
            SCOPED_TRACE("limit " + std::to_string(limit) + " strategy " + std::to_string(strategy));
            refusedAllocations = 0;
            allocationLimit = limit;
            Capture::CaptureResult result;
            EXPECT_NO_THROW(result = Capture::capture(c.x, c.y, strategy, 50));
            allocationLimit = 0;
            EXPECT_GT(refusedAllocations.load(), 0);
            EXPECT_FALSE(result.success);
        }
    }

    // With memory again, the same capture succeeds.
    EXPECT_TRUE(Capture::capture(c.x, c.y, Capture::kStrategyMean, 50).success);
}

TEST_F(OutOfMemory, EachCaptureOperationFailsCleanly)
{
    const std::vector<double> x = CaptureSignals::sine(997.0, 48000.0, 8192);
    std::vector<Capture::Point2D> points;
    for (double v : x)
        points.push_back({v, 0.5 * v});
    const std::vector<double> y(x.size(), 0.25);

    allocationLimit = 64 << 10;
    Capture::CaptureResult odr;
    Capture::CaptureResult mean;
    EXPECT_NO_THROW(odr = Capture::captureODR(points, x, y, 50));
    EXPECT_NO_THROW(mean = Capture::captureSegmentMean(points, x, y, 50));
    allocationLimit = 0;
    EXPECT_FALSE(odr.success);
    EXPECT_FALSE(mean.success);
}
} // namespace
