#include "FactoryDevices.h"

#include <algorithm>
#include <cmath>

namespace factory_curves
{
namespace
{
double softClip(double x) { return std::tanh(3.0 * x); }

double hardClip(double x) { return std::clamp(2.0 * x, -1.0, 1.0); }

// A diode pair of unequal strength: the positive side clips early and hard, the negative side late and soft.
double diode(double x) { return x >= 0.0 ? std::tanh(4.0 * x) : 0.6 * std::tanh(1.5 * x); }

// A square term bends the halves unequally, as a single-ended triode stage does: H2 leads (about -13 dB), H3 follows
// (-21 dB), H5 is below -90 dB.
double tube(double x) { return std::tanh(0.8 * x + 0.5 * x * x); }

// Triangle folding: the input driven 2.5 times folds back each time it passes +-1.
double foldback(double x) { return 2.0 / M_PI * std::asin(std::sin(M_PI / 2.0 * 2.5 * x)); }

double halfWaveRectifier(double x) { return std::max(x, 0.0); }
} // namespace

const std::vector<FactoryDevice>& factoryDevices()
{
    static const std::vector<FactoryDevice> kDevices { { "Soft Clip", softClip },
                                                       { "Hard Clip", hardClip },
                                                       { "Diode", diode },
                                                       { "Tube", tube },
                                                       { "Foldback", foldback },
                                                       { "Half-Wave Rectifier", halfWaveRectifier } };
    return kDevices;
}

void DeviceRecording::record(const FactoryDevice& device, std::vector<float>& x, std::vector<float>& y)
{
    x.resize(kSamples);
    y.resize(kSamples);
    for (int n = 0; n < kSamples; ++n)
    {
        const double input = std::sin(2.0 * M_PI * kFrequency * n / kSampleRate);
        x[static_cast<size_t>(n)] = static_cast<float>(input);
        y[static_cast<size_t>(n)] = static_cast<float>(device.process(input));
    }
}
} // namespace factory_curves
