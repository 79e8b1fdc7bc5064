// What the distance between a capture and its fitted curve is made of: noise (samples of the same input that
// differ within a short stretch of the capture), variation (the output for the same input changing across the
// capture: a gain that follows the level, drift) and the fit's bias (what remains between the curve and the samples'
// own local mean). A low residual calls for a different remedy in each case.
#pragma once

#include <vector>

namespace Service
{
struct ResidualSplit
{
    enum class Cause
    {
        Noise,
        Variation,
        Bias
    };

    // Each part as the RMS of the output over the part's RMS, in dB (200 when the part is nil).
    double noiseDb = 0.0;
    double variationDb = 0.0;
    double biasDb = 0.0;
    Cause cause = Cause::Noise; // the largest part

    // A short stretch: about 21 periods of a 997 Hz tone at 48 kHz, so that every input level is visited many times
    // while a gain with a time constant of tens of milliseconds barely moves.
    static constexpr std::size_t kStretch = 1024;

    // xN, yN: the peak-normalised capture; residualPower: the mean square distance from the fitted curve;
    // signalPower: the mean square of yN.
    static ResidualSplit of(const std::vector<double>& xN, const std::vector<double>& yN, double residualPower,
                            double signalPower);
};
} // namespace Service
