// The test device's truth, shared by the JACK client and the tests that check a measurement of it: its static
// curves and its fractional-delay interpolator.
#pragma once

#include <cmath>
#include <cstring>
#include <vector>

namespace jack_test_device
{
enum class Mode
{
    Curve,
    Silent,
    Clip,
    Stall,   // the curve, but one process call three seconds in overruns its cycle: the server drops out
    Backlash // the curve after a backlash of half-width 0.1: memory, which no latency removes
};

// Follows its input only once it has moved more than the half-width away: a gear's play.
struct Backlash
{
    double halfWidth = 0.1;
    double position = 0.0;
    double operator()(double x)
    {
        if (x > position + halfWidth)
            position = x - halfWidth;
        else if (x < position - halfWidth)
            position = x + halfWidth;
        return position;
    }
};

inline Mode modeNamed(const char* name)
{
    return std::strcmp(name, "silent") == 0 ? Mode::Silent
           : std::strcmp(name, "clip") == 0 ? Mode::Clip
           : std::strcmp(name, "stall") == 0 ? Mode::Stall
           : std::strcmp(name, "backlash") == 0 ? Mode::Backlash
                                                : Mode::Curve;
}

// The curve a measurement must find: a soft clipper whose output stays below full scale.
inline double curve(double x) { return 0.9 * std::tanh(2.0 * x) / std::tanh(2.0); }

inline double apply(Mode mode, double x)
{
    switch (mode)
    {
        case Mode::Curve:
        case Mode::Stall:
        case Mode::Backlash: return curve(x);
        case Mode::Silent: return 0.0;
        case Mode::Clip: return std::fmax(-1.0, std::fmin(1.0, 4.0 * x));
    }
    return 0.0;
}

// A Blackman-windowed sinc that delays by fraction (0..1) of a sample: 2 * halfTaps weights, the first for the
// sample halfTaps - 1 later than the whole delay's.
inline std::vector<float> fractionalDelayTaps(double fraction, int halfTaps)
{
    const double pi = std::acos(-1.0);
    std::vector<float> taps(static_cast<std::size_t>(2 * halfTaps));
    double sum = 0.0;
    std::vector<double> raw(taps.size());
    for (int k = 0; k < 2 * halfTaps; ++k)
    {
        const double t = static_cast<double>(halfTaps - 1 - k) + fraction; // distance from the wanted instant
        const double sinc = std::fabs(t) < 1e-12 ? 1.0 : std::sin(pi * t) / (pi * t);
        const double u = (t + halfTaps) / (2.0 * halfTaps); // 0..1 across the window
        const double window = 0.42 - 0.5 * std::cos(2.0 * pi * u) + 0.08 * std::cos(4.0 * pi * u);
        raw[static_cast<std::size_t>(k)] = sinc * window;
        sum += raw[static_cast<std::size_t>(k)];
    }
    for (std::size_t k = 0; k < taps.size(); ++k)
        taps[k] = static_cast<float>(raw[k] / sum); // unit gain at DC
    return taps;
}
} // namespace jack_test_device
