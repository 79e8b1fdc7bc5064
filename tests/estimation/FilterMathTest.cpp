// The filter model's building blocks: its sections against difference equations derived apart, and the bounded
// minimiser that refines them.
#include "support/FilteredDevice.h"

#include "estimation/filters/FilterSections.h"
#include "estimation/filters/LevenbergMarquardt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
} // namespace

namespace
{
// The model's sections against the oracle's difference equations: the same filter from two derivations.
TEST(FilterSections, MatchTheDifferenceEquationsAndTheirCorners)
{
    for (const bool highPass : { false, true })
        for (const double corner : { 50.0, 720.0, 3000.0, 12000.0 })
        {
            const Service::FilterChain chain { { highPass ? Service::FilterSectionType::highPass
                                                          : Service::FilterSectionType::lowPass,
                                                 corner } };
            for (const double hz : { 20.0, 101.0, 997.0, 4999.0, 15000.0 })
                EXPECT_NEAR(Service::FilterSections::magnitudeDb(chain, hz, kRate),
                            FilteredDevices::chainDb({ { highPass, corner } }, hz, kRate), 1e-9);
            EXPECT_NEAR(Service::FilterSections::magnitudeDb(chain, 997.0, kRate), 0.0, 1e-12);
            // A section passes 1 at DC (low-pass) or the high rate's Nyquist (high-pass), and 1 / sqrt 2 at its corner.
            EXPECT_NEAR(std::abs(Service::FilterSections::section(chain.front(), highPass ? 2.0 * kRate : 0.0, kRate)), 1.0, 1e-12);
            EXPECT_NEAR(std::abs(Service::FilterSections::section(chain.front(), corner, kRate)), std::sqrt(0.5), 1e-12);
        }
}
} // namespace

namespace
{
// The minimiser on a decay whose answer is known, inside its bounds and beyond one of them.
TEST(LevenbergMarquardt, FindsTheMinimumWithinItsBoundsAndBudget)
{
    const auto residual = [](const std::vector<double>& v) {
        std::vector<double> r;
        for (int i = 0; i < 40; ++i)
        {
            const double t = i * 0.1;
            r.push_back(v[0] * std::exp(-v[1] * t) - 2.5 * std::exp(-1.3 * t));
        }
        return r;
    };
    const auto free = Service::LevenbergMarquardt::minimise(residual, { 0.5, 4.0 }, { 1e-6, 1e-6 }, { 0.0, 0.0 },
                                                            { 10.0, 10.0 }, 200);
    ASSERT_TRUE(free.success);
    EXPECT_NEAR(free.parameters[0], 2.5, 1e-6);
    EXPECT_NEAR(free.parameters[1], 1.3, 1e-6);
    EXPECT_LE(free.evaluations, 200);

    // With the rate held at 1 or less, the answer lies on that bound and the amplitude makes up what it can.
    const auto bounded = Service::LevenbergMarquardt::minimise(residual, { 0.5, 0.2 }, { 1e-6, 1e-6 }, { 0.0, 0.0 },
                                                               { 10.0, 1.0 }, 200);
    ASSERT_TRUE(bounded.success);
    EXPECT_DOUBLE_EQ(bounded.parameters[1], 1.0);
    EXPECT_GT(bounded.cost, 1e-3);
    EXPECT_LE(bounded.evaluations, 200);
}
} // namespace
