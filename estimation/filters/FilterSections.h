// The filters of a block-oriented device model: chains of first-order low- and high-pass sections, each discretised
// bilinearly at kOversampling times the sample rate and the chain scaled to unit gain at the test tone, so that the
// static curve between them keeps the axis of the 997 Hz X-Y plot. Plain C++, any thread.
#pragma once

#include <complex>
#include <string>
#include <vector>

namespace Service
{
enum class FilterSectionType
{
    lowPass,
    highPass
};

struct FilterSection
{
    FilterSectionType type = FilterSectionType::lowPass;
    double hz = 1000.0; // the corner (-3 dB) frequency
};

using FilterChain = std::vector<FilterSection>;

class FilterSections
{
public:
    static constexpr int kOversampling = 4;
    static constexpr double kNormalisationHz = 997.0;
    static constexpr double kLowestHz = 10.0;
    static constexpr double kHighestShare = 0.45; // of the sample rate

    // One section's response at hz, at the oversampled rate (corner prewarped, so it lies exactly at hz).
    static std::complex<double> section(const FilterSection& s, double hz, double rate);
    // The chain's response at hz, divided by its magnitude at kNormalisationHz (an empty chain is 1).
    static std::complex<double> chain(const FilterChain& c, double hz, double rate);
    static double magnitudeDb(const FilterChain& c, double hz, double rate);

    // "high-pass 720 Hz, low-pass 5.0 kHz"
    static std::string describe(const FilterChain& c);
    static std::string frequencyText(double hz);
};
} // namespace Service
