// The modified Bessel function of the first kind, order zero: the Kaiser window's shape (fractional-delay taps).
#pragma once

namespace Service
{
inline double besselI0(double v)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 64 && term > 1e-17 * sum; ++k)
    {
        const double half = v / (2.0 * k);
        term *= half * half;
        sum += term;
    }
    return sum;
}
} // namespace Service
