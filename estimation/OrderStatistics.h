#pragma once

#include <cstddef>
#include <vector>

namespace Service::estimation
{

// Orders numbers ascending with every NaN after all numbers: a strict weak order even when NaN occurs,
// so selections stay well defined on any input.
inline bool lessNanLast(double a, double b)
{
    return a < b || (b != b && a == a);
}

// The interquartile range exactly as computeIQR defines it: 0 for fewer than two values, otherwise the
// order statistic at index 3n/4 minus the one at n/4 (NaN ordered last), without interpolation.
double interquartileRange(double* values, std::size_t count);

// The same result, fast for a run of similar value sets such as neighbouring bins: each quartile is
// predicted from the sets before, one pass counts the values below a window around the prediction and
// keeps those inside it, and only these are selected among. A missed prediction falls back to the full
// selection, so the result never depends on the prediction, only the time does.
class QuartileTracker
{
public:
    void reset();

    // The interquartile range of the `count` numbers among values[0 .. length); the other entries are NaN
    // and are ignored (they order after every number, so they never reach the ranks count/4 and 3count/4).
    // Without such entries count equals length, and NaN entries are values ordered last, as above.
    // values may be reordered.
    double interquartileRange(double* values, std::size_t length, std::size_t count);

private:
    struct Prediction
    {
        double last = 0.0;
        double previous = 0.0;
        double halfWidth = 0.0;
        int known = 0; // how many of last, previous hold a result
    };

    static void learn(Prediction& prediction, double actual, double predicted, std::size_t candidates,
                      std::size_t count, bool hit);

    Prediction lower;
    Prediction upper;
    std::vector<double> lowerCandidates;
    std::vector<double> upperCandidates;
};

} // namespace Service::estimation
