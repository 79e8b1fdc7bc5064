#include "estimation/MarkerLatency.h"

#include "estimation/LatencyEstimation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace Service
{
namespace
{
const double kPi = std::acos(-1.0);
// Whole samples each side of a span that the latency search reads.
constexpr long long kReach = LatencyEstimation::kMaxLag + 8;
constexpr int kQuarters = 4;
// Raised-cosine fades of an order's sweep: in at its start (the quadrature starts at full height), out before its
// band limit.
constexpr double kFadeInSeconds = 0.002;
constexpr double kFadeOutSeconds = 0.01;

double raisedCosine(double share) { return share >= 1.0 ? 1.0 : share <= 0.0 ? 0.0 : 0.5 - 0.5 * std::cos(kPi * share); }

// Seconds into the marker at which order k reaches kNyquistShare of the rate, at most the marker's length.
double liveSeconds(const TestSignal::Layout& l, int order)
{
    const double markerSeconds = static_cast<double>(l.markerLength) / l.rate;
    const double limit = MarkerLatencyReader::kNyquistShare * l.rate / (order * TestSignal::kMarkerLowHz);
    return std::min(markerSeconds, l.sweepRate * std::log(std::max(1.0, limit)));
}

// A reference signal over the recording's indices [first, first + size).
struct Reference
{
    long long first = 0;
    std::vector<double> samples;
};

// The latency of wet against the reference over recording indices [from, to), reading kReach more each side.
LatencyEstimate estimateOver(const Reference& reference, const std::vector<float>& wet, long long from, long long to)
{
    const long long last = reference.first + static_cast<long long>(reference.samples.size());
    from = std::max(reference.first, from - kReach);
    to = std::min({ last, static_cast<long long>(wet.size()), to + kReach });
    if (to <= from)
        return {};
    const std::vector<double> x(reference.samples.begin() + (from - reference.first),
                                reference.samples.begin() + (to - reference.first));
    const std::vector<double> y(wet.begin() + from, wet.begin() + to);
    return LatencyEstimation::estimate(x, y);
}

double signedLatency(const LatencyEstimate& e) { return e.latencyX - e.latencyY; }

// The latency of wet against the reference over [from, to), searched within kNearLag of centre: a band of the sweep
// correlates almost as well one of its periods away, and the search takes the shortest of near-equal lags, so it
// is centred on the whole marker's estimate. NaN when no peak is found.
constexpr int kNearLag = 8;
double estimateNear(const Reference& reference, const std::vector<float>& wet, long long from, long long to,
                    double centre)
{
    const long long shift = std::llround(centre);
    const long long reach = kNearLag + 48;
    const long long first = std::max(0LL, from - reach);
    const long long last = std::min(static_cast<long long>(wet.size()), to + reach);
    if (last <= first)
        return std::numeric_limits<double>::quiet_NaN();
    std::vector<double> x(static_cast<std::size_t>(last - first), 0.0);
    const long long referenceEnd = reference.first + static_cast<long long>(reference.samples.size());
    for (long long k = first; k < last; ++k)
        if (k - shift >= reference.first && k - shift < referenceEnd)
            x[static_cast<std::size_t>(k - first)] = reference.samples[static_cast<std::size_t>(k - shift - reference.first)];
    const std::vector<double> y(wet.begin() + first, wet.begin() + last);
    const auto e = LatencyEstimation::estimate(x, y, kNearLag);
    return e.found ? static_cast<double>(shift) + signedLatency(e) : std::numeric_limits<double>::quiet_NaN();
}

struct Candidate
{
    Reference reference;
    LatencyEstimate estimate;
    int order = 1;
    long long spanEnd = 0; // recording index where the order's sweep ends (or is faded out)
};

std::string format(const char* pattern, double a, double b = 0.0, double c = 0.0)
{
    char text[480];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}
} // namespace

std::vector<double> MarkerLatencyReader::orderSweep(const TestSignal::Layout& l, long long markerStart, long long first,
                                                    std::size_t length, int order, bool quadrature)
{
    std::vector<double> out(length, 0.0);
    const double live = liveSeconds(l, order);
    for (std::size_t j = 0; j < length; ++j)
    {
        const double t = static_cast<double>(first + static_cast<long long>(j) - markerStart) / l.rate;
        if (t < 0.0 || t >= live)
            continue;
        const double gain = raisedCosine(t / kFadeInSeconds) * raisedCosine((live - t) / kFadeOutSeconds);
        const double phase = order * TestSignal::markerPhase(l, t);
        out[j] = gain * (quadrature ? std::cos(phase) : std::sin(phase));
    }
    return out;
}

MarkerLatency MarkerLatencyReader::read(const std::vector<float>& dry, const std::vector<float>& wet,
                                        const TestSignal::Layout& l, long long markerStart)
{
    MarkerLatency result;
    const auto size = static_cast<long long>(std::min(dry.size(), wet.size()));
    const long long markerEnd = markerStart + static_cast<long long>(l.markerLength);
    const long long first = std::max(0LL, markerStart - kReach);
    const long long last = std::min(size, markerEnd + kReach);
    if (last <= first)
    {
        result.error = "the recording stops during the marker";
        return result;
    }
    const auto length = static_cast<std::size_t>(last - first);

    // The fundamental against the dry recording itself, which carries whatever played the signal; each harmonic
    // order against its exact sweep (the synchronised sweep's order k is the marker advanced by L ln k, so its
    // k-times phase is known), in both phases: a static curve answers odd orders in sine, even ones in cosine.
    std::vector<Candidate> candidates;
    {
        Candidate c;
        c.reference.first = first;
        c.reference.samples.assign(dry.begin() + first, dry.begin() + last);
        c.spanEnd = markerEnd;
        c.estimate = estimateOver(c.reference, wet, markerStart, markerEnd);
        candidates.push_back(std::move(c));
    }
    for (int order = 2; order <= kHighestOrder; ++order)
        for (const bool quadrature : { false, true })
        {
            Candidate c;
            c.order = order;
            c.reference.first = first;
            c.reference.samples = orderSweep(l, markerStart, first, length, order, quadrature);
            c.spanEnd = markerStart + static_cast<long long>(liveSeconds(l, order) * l.rate);
            c.estimate = estimateOver(c.reference, wet, markerStart, c.spanEnd);
            candidates.push_back(std::move(c));
        }

    const Candidate* best = nullptr;
    for (const auto& c : candidates)
        if (c.estimate.found && (best == nullptr || c.estimate.score > best->estimate.score))
            best = &c;
    if (best == nullptr)
    {
        result.error = "the wet recording is silent or unrelated to the dry one during the marker: neither the sweep "
                       "nor any of its harmonics up to the fifth follows it";
        return result;
    }
    result.order = best->order;
    result.score = best->estimate.score;
    result.inverted = best->order == 1 && best->estimate.inverted;
    const double whole = signedLatency(best->estimate);

    // A harmonic's sweep is placed by the marker's whole-sample start: the dry recording's own fraction of a sample
    // against the exact marker is taken off.
    double dryOffset = 0.0;
    if (best->order > 1)
    {
        const Reference exact { first, orderSweep(l, markerStart, first, length, 1, false) };
        const auto dryAgainstExact = estimateOver(exact, dry, markerStart, markerEnd);
        if (dryAgainstExact.found)
            dryOffset = signedLatency(dryAgainstExact);
    }
    result.latency = whole - dryOffset;

    double spread = 0.0;
    const auto from = markerStart
                      + static_cast<long long>(l.sweepRate * l.rate
                                               * std::log(kQuarterFloorHz / (best->order * TestSignal::kMarkerLowHz)));
    const auto to = std::min(best->spanEnd,
                             markerStart
                                 + static_cast<long long>(l.sweepRate * l.rate
                                                          * std::log(kQuarterCeilingShare * l.rate
                                                                     / (best->order * TestSignal::kMarkerLowHz))));
    const long long span = to - from;
    const auto hzAt = [&](long long index) {
        return best->order * TestSignal::kMarkerLowHz
               * std::exp(static_cast<double>(index - markerStart) / (l.rate * l.sweepRate));
    };
    bool rising = true, falling = true;
    for (int q = 0; q < kQuarters; ++q)
    {
        const double part = estimateNear(best->reference, wet, from + q * span / kQuarters,
                                         from + (q + 1) * span / kQuarters, whole);
        const double difference = std::isfinite(part) ? part - whole : LatencyEstimation::kMaxLag;
        spread += difference * difference;
        result.quarterLatencies[static_cast<std::size_t>(q)] = part - dryOffset;
        result.quarterEdgesHz[static_cast<std::size_t>(q)] = hzAt(from + q * span / kQuarters);
        if (q > 0)
        {
            const double step = result.quarterLatencies[static_cast<std::size_t>(q)]
                                - result.quarterLatencies[static_cast<std::size_t>(q - 1)];
            rising = rising && step > 0.0;
            falling = falling && step < 0.0;
        }
    }
    result.quarterEdgesHz[kQuarters] = hzAt(to);
    result.uncertainty = std::sqrt(spread / kQuarters);
    if (result.uncertainty > kMaxUncertainty)
    {
        const auto& q = result.quarterLatencies;
        // A delay that changes steadily with frequency is a filter's group delay; anything else is noise or memory.
        const std::string cause
            = rising || falling
                  ? format(": the delay changes steadily with frequency (%.2f samples at %.0f Hz", q[0],
                           result.quarterEdgesHz[0])
                        + format(", %.2f at %.0f Hz), the mark of a filter before or after the shaper", q[kQuarters - 1],
                                 result.quarterEdgesHz[kQuarters - 1])
                  : std::string(": the estimates wander, the mark of noise that buries the response or of memory "
                                "(hysteresis)");
        result.error = format("the marker gives a latency of %.3f samples from its order-%.0f response, but its "
                              "quarters disagree by %.3f samples (more than one)",
                              result.latency, static_cast<double>(result.order), result.uncertainty)
                       + cause + ". No single latency aligns every step: set it by hand (--latency-x, --latency-y)";
        return result;
    }
    result.found = true;
    return result;
}
} // namespace Service
