// The filter model on devices built of known filters around known curves, at two noise levels: the structure, the
// core curve, the filters and the latency it finds, and that it refuses what no static curve between filters explains.
#include "support/FilteredDevice.h"

#include "estimation/TestSignal.h"
#include "estimation/TestSignalLocation.h"
#include "estimation/filters/FilterModelSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Service::FilterStructure;
using Service::TestSignal;
constexpr double kRate = 48000.0;
constexpr std::size_t kLead = 1000;

double saturation(double v) { return 0.9 * std::tanh(3.0 * v); }
double gain(double v) { return 0.5 * v; }
double whisper(double v) { return 0.002 * std::tanh(3.0 * v); } // 54 dB under the others: buried in noise of 1e-2

// An envelope of 100 ms sets a gain that falls by 3 dB as the level rises by 24 dB, in front of tanh(3x): at the high
// rate, where the device runs.
std::function<double(double)> compressor()
{
    struct State
    {
        double envelope = 2.0 / std::acos(-1.0);
    };
    auto state = std::make_shared<State>();
    return [state](double v) {
        const double coefficient = 1.0 - std::exp(-1.0 / (0.1 * 4.0 * kRate));
        const double fullScale = 2.0 / std::acos(-1.0);
        state->envelope += coefficient * (std::fabs(v) - state->envelope);
        return 0.9 * std::tanh(3.0 * v * std::pow(std::max(state->envelope, 1e-3) / fullScale, -3.0 / 24.0));
    };
}

struct FilterCase
{
    const char* name;
    std::vector<FilteredDevices::Section> input, output;
    double (*curve)(double); // nullptr: the compressor
    double noise;
    FilterStructure expected;
    bool positionDetermined;
    double curveMaxShare; // of the curve's peak
    double curveRmsShare;
    double filterDb;      // largest magnitude error from 50 Hz to 10 kHz
    double latencySamples;
    double aboveFloorDb;  // the residual's distance from the noise floor
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

std::string describe(const Service::FilterModelResult& r)
{
    return std::string(Service::FilterModelResult::name(r.structure)) + " (" + r.filterWords() + "), latency "
           + std::to_string(r.parameters.latency) + ", residual " + std::to_string(r.residualDb) + " dB, floor "
           + std::to_string(r.floorDb) + " dB, static " + std::to_string(r.staticResidualDb) + " dB, split margin "
           + std::to_string(r.splitMarginDb) + " dB, " + std::to_string(r.evaluations) + " evaluations";
}

std::vector<FilteredDevices::Section> asSections(const Service::FilterChain& chain)
{
    std::vector<FilteredDevices::Section> sections;
    for (const auto& s : chain)
        sections.push_back({ s.type == Service::FilterSectionType::highPass, s.hz });
    return sections;
}

class FilterModel : public ::testing::TestWithParam<FilterCase>
{
};

TEST_P(FilterModel, FindsTheFiltersAroundTheCurveOrRefuses)
{
    const auto& c = GetParam();
    static const auto signal = TestSignal::generate(TestSignal::layout(kRate));
    std::vector<float> dry(kLead + signal.size() + 4800, 0.0f);
    std::copy(signal.begin(), signal.end(), dry.begin() + kLead);
    FilteredDevices::Device device;
    device.input = c.input;
    device.output = c.output;
    device.shape = c.curve ? std::function<double(double)>(c.curve) : compressor();
    const auto wet = FilteredDevices::run(device, dry, kRate, c.noise);

    const auto location = Service::TestSignalLocator::locate(dry, wet, kRate);
    // Filters spread the sweep's delay over frequency: the marker may not settle on one latency, the model fits its own.
    ASSERT_TRUE(location.stepsInPlace) << location.error;
    const auto started = std::chrono::steady_clock::now();
    const auto r = Service::FilterModelSearch::search(location, dry, wet);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_TRUE(r.success) << r.error;
    const auto figures = describe(r) + ", " + std::to_string(seconds) + " s";
    std::printf("[ figures  ] %s: %s\n", c.name, figures.c_str());
    for (const auto& verdict : r.verdicts)
        std::printf("[ verdict  ] %s\n", verdict.c_str());
    if (c.positionDetermined)
        EXPECT_EQ(r.structure, c.expected) << figures;
    else // a linear device's filter sits on either side
        EXPECT_TRUE(r.structure == FilterStructure::wiener || r.structure == FilterStructure::hammerstein) << figures;
    if (c.expected == FilterStructure::none)
    {
        EXPECT_TRUE(r.presetCurve.empty());
        ASSERT_FALSE(r.verdicts.empty());
        EXPECT_EQ(r.verdicts.front().rfind("No filter model", 0), 0u) << r.verdicts.front();
        return;
    }
    EXPECT_EQ(r.positionDetermined, c.positionDetermined) << figures;
    EXPECT_LT(r.residualDb - r.floorDb, c.aboveFloorDb) << figures;
    EXPECT_NEAR(r.parameters.latency, static_cast<double>(device.latency), c.latencySamples) << figures;

    // The core against the device's own curve over the reference step's swing.
    const double amplitude = std::pow(10.0, TestSignal::kSteps[TestSignal::kReferenceStep].dbfs / 20.0);
    double peak = 0.0, largest = 0.0, squares = 0.0;
    constexpr int kPoints = 401;
    for (int i = 0; i < kPoints; ++i)
    {
        const double v = amplitude * (2.0 * i / (kPoints - 1) - 1.0);
        const double error = r.core.at(v) - c.curve(v);
        peak = std::max(peak, std::fabs(c.curve(v)));
        largest = std::max(largest, std::fabs(error));
        squares += error * error;
    }
    std::printf("[ figures  ] %s: core max %.4f %%, RMS %.4f %% of its peak\n", c.name, 100.0 * largest / peak,
                100.0 * std::sqrt(squares / kPoints) / peak);
    EXPECT_LT(largest / peak, c.curveMaxShare) << figures;
    EXPECT_LT(std::sqrt(squares / kPoints) / peak, c.curveRmsShare) << figures;

    // The filters, each on its side (a linear device's may sit on either: their product counts).
    double worst = 0.0;
    for (double hz = 50.0; hz <= 10000.0; hz *= 1.05)
    {
        const auto fitted = [&](const Service::FilterChain& chain) { return FilteredDevices::chainDb(asSections(chain), hz, kRate); };
        if (c.positionDetermined)
        {
            worst = std::max(worst, std::fabs(fitted(r.parameters.input) - FilteredDevices::chainDb(c.input, hz, kRate)));
            worst = std::max(worst, std::fabs(fitted(r.parameters.output) - FilteredDevices::chainDb(c.output, hz, kRate)));
        }
        else
            worst = std::max(worst, std::fabs(fitted(r.parameters.input) + fitted(r.parameters.output)
                                              - FilteredDevices::chainDb(c.input, hz, kRate)
                                              - FilteredDevices::chainDb(c.output, hz, kRate)));
    }
    std::printf("[ figures  ] %s: filters within %.4f dB from 50 Hz to 10 kHz\n", c.name, worst);
    EXPECT_LT(worst, c.filterDb) << figures;
}

const std::vector<FilteredDevices::Section> kInput { { true, 720.0 }, { false, 5000.0 } };
const std::vector<FilteredDevices::Section> kOutput { { false, 3000.0 } };
const std::vector<FilteredDevices::Section> kNone {};

INSTANTIATE_TEST_SUITE_P(
    Devices, FilterModel,
    ::testing::Values(
        FilterCase { "Static1e4", kNone, kNone, saturation, 1e-4, FilterStructure::staticCurve, true, 0.001, 0.0005, 0.1, 0.05, 1.0 },
        FilterCase { "Wiener1e4", kInput, kNone, saturation, 1e-4, FilterStructure::wiener, true, 0.001, 0.0005, 0.1, 0.05, 1.0 },
        FilterCase { "Hammerstein1e4", kNone, kOutput, saturation, 1e-4, FilterStructure::hammerstein, true, 0.001, 0.0005, 0.1, 0.05, 1.0 },
        FilterCase { "WienerHammerstein1e4", kInput, kOutput, saturation, 1e-4, FilterStructure::wienerHammerstein, true, 0.001, 0.0005, 0.1, 0.05, 1.0 },
        FilterCase { "Compressor1e4", kNone, kOutput, nullptr, 1e-4, FilterStructure::none, true, 0, 0, 0, 0, 0 },
        FilterCase { "Linear1e4", { { false, 2000.0 } }, kNone, gain, 1e-4, FilterStructure::wiener, false, 0.001, 0.0005, 0.1, 0.05, 1.0 },
        FilterCase { "WienerHammersteinNoiseFree", kInput, kOutput, saturation, 0.0, FilterStructure::wienerHammerstein, true, 0.001, 0.0005, 0.1, 0.05, 1.0 },
        FilterCase { "BuriedInNoise", kInput, kOutput, whisper, 1e-2, FilterStructure::none, true, 0, 0, 0, 0, 0 },
        FilterCase { "Static1e3", kNone, kNone, saturation, 1e-3, FilterStructure::staticCurve, true, 0.005, 0.0015, 0.1, 0.05, 1.0 },
        FilterCase { "Wiener1e3", kInput, kNone, saturation, 1e-3, FilterStructure::wiener, true, 0.005, 0.0015, 0.1, 0.05, 1.0 },
        FilterCase { "Hammerstein1e3", kNone, kOutput, saturation, 1e-3, FilterStructure::hammerstein, true, 0.005, 0.0015, 0.1, 0.05, 1.0 },
        FilterCase { "WienerHammerstein1e3", kInput, kOutput, saturation, 1e-3, FilterStructure::wienerHammerstein, true, 0.005, 0.0015, 0.1, 0.05, 1.0 },
        FilterCase { "FourSections1e3", { { true, 150.0 }, { false, 3000.0 } }, { { true, 80.0 }, { false, 6000.0 } }, saturation, 1e-3, FilterStructure::wienerHammerstein, true, 0.005, 0.0015, 0.1, 0.05, 1.0 },
        FilterCase { "Compressor1e3", kNone, kOutput, nullptr, 1e-3, FilterStructure::none, true, 0, 0, 0, 0, 0 },
        FilterCase { "Linear1e3", { { false, 2000.0 } }, kNone, gain, 1e-3, FilterStructure::wiener, false, 0.005, 0.0015, 0.1, 0.05, 1.0 }),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The plug-in fits on a worker that a new capture cancels: the search stops between fits and says so, whether the flag
// was set before it began or while it ran.
TEST(FilterModelCancel, ACancelledSearchEndsWithoutAModel)
{
    static const auto signal = TestSignal::generate(TestSignal::layout(kRate));
    std::vector<float> dry(kLead + signal.size() + 4800, 0.0f);
    std::copy(signal.begin(), signal.end(), dry.begin() + kLead);
    FilteredDevices::Device device;
    device.input = kInput;
    device.output = kOutput;
    device.shape = saturation;
    const auto wet = FilteredDevices::run(device, dry, kRate, 1e-4);
    const auto location = Service::TestSignalLocator::locate(dry, wet, kRate);
    ASSERT_TRUE(location.stepsInPlace) << location.error;

    std::atomic<bool> cancelled { true };
    const auto before = Service::FilterModelSearch::search(location, dry, wet, &cancelled);
    EXPECT_FALSE(before.success);
    EXPECT_EQ(before.error, Service::FilterModelSearch::kCancelled);
    EXPECT_EQ(before.structure, FilterStructure::none);
    EXPECT_TRUE(before.presetCurve.empty());
    EXPECT_TRUE(before.verdicts.empty());

    // A Wiener-Hammerstein search takes seconds; the flag comes a tenth of a second in.
    cancelled = false;
    std::chrono::steady_clock::time_point flagged;
    std::thread canceller([&cancelled, &flagged] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        flagged = std::chrono::steady_clock::now();
        cancelled = true;
    });
    const auto during = Service::FilterModelSearch::search(location, dry, wet, &cancelled);
    const auto ended = std::chrono::steady_clock::now();
    canceller.join();
    // What a cancelling owner waits for (its worker is joined): one fit at most.
    std::printf("[ figures  ] the search ended %.3f s after it was cancelled\n",
                std::chrono::duration<double>(ended - flagged).count());
    EXPECT_FALSE(during.success);
    EXPECT_EQ(during.error, Service::FilterModelSearch::kCancelled);
    EXPECT_TRUE(during.presetCurve.empty());

    // Left unset, the same search finds the model.
    cancelled = false;
    const auto whole = Service::FilterModelSearch::search(location, dry, wet, &cancelled);
    ASSERT_TRUE(whole.success) << whole.error;
    EXPECT_EQ(whole.structure, FilterStructure::wienerHammerstein);
}
} // namespace
