#include "measurement/ReturnChecks.h"

#include "estimation/RecordingChecks.h"

#include <algorithm>
#include <cmath>

namespace Measuring
{
namespace
{
using Service::RecordingChecks;

// An envelope correlation below this locates nothing: a return unrelated to what was played.
constexpr double kMinEnvelopeCorrelation = 0.5;

// Mean magnitude per block, with the mean of the whole envelope removed.
std::vector<double> envelope(const std::vector<float>& values, std::size_t blocks)
{
    std::vector<double> e(blocks, 0.0);
    for (std::size_t b = 0; b < blocks; ++b)
    {
        double sum = 0.0;
        for (std::size_t j = b * ReturnChecks::kEnvelopeBlock;
             j < std::min(values.size(), (b + 1) * ReturnChecks::kEnvelopeBlock); ++j)
            sum += std::fabs(values[j]);
        e[b] = sum / ReturnChecks::kEnvelopeBlock;
    }
    double mean = 0.0;
    for (const double v : e)
        mean += v;
    mean /= std::max<std::size_t>(1, e.size());
    for (auto& v : e)
        v -= mean;
    return e;
}
} // namespace

bool ReturnChecks::silent(const std::vector<float>& returned)
{
    return std::none_of(returned.begin(), returned.end(), [](float v) { return std::fabs(v) >= kSilentPeak; });
}

std::optional<std::int64_t> ReturnChecks::firstClip(const std::vector<float>& returned)
{
    // Held: equal samples in a row at full scale. A clean low tone at full scale stays above the level for several
    // samples per peak, but never at one value.
    long run = 0;
    for (std::size_t k = 0; k < returned.size(); ++k)
    {
        const bool atFullScale = std::fabs(returned[k]) >= RecordingChecks::kFullScale;
        run = ! atFullScale ? 0 : run > 0 && returned[k] == returned[k - 1] ? run + 1 : 1;
        if (run >= RecordingChecks::kHeldRun)
            return static_cast<std::int64_t>(k) - (RecordingChecks::kHeldRun - 1);
    }
    return std::nullopt;
}

std::optional<int> ReturnChecks::bulkDelay(const std::vector<float>& played, const std::vector<float>& returned,
                                           int maxDelay)
{
    const std::size_t blocks = std::min(played.size(), returned.size()) / kEnvelopeBlock;
    const auto maxLag = static_cast<std::size_t>(maxDelay / kEnvelopeBlock);
    if (blocks <= maxLag + 1)
        return std::nullopt;
    const auto p = envelope(played, blocks);
    const auto r = envelope(returned, blocks);

    double best = 0.0;
    std::size_t bestLag = 0;
    for (std::size_t lag = 0; lag <= maxLag; ++lag)
    {
        double cross = 0.0, pp = 0.0, rr = 0.0;
        for (std::size_t b = 0; b + lag < blocks; ++b)
        {
            cross += p[b] * r[b + lag];
            pp += p[b] * p[b];
            rr += r[b + lag] * r[b + lag];
        }
        const double score = pp > 0.0 && rr > 0.0 ? cross / std::sqrt(pp * rr) : 0.0;
        if (score > best)
            best = score, bestLag = lag;
    }
    if (best < kMinEnvelopeCorrelation)
        return std::nullopt;
    return static_cast<int>(bestLag) * kEnvelopeBlock;
}
} // namespace Measuring
