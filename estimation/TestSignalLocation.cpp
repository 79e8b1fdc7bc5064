/*
 * Locates the test signal in a dry/wet recording pair and checks that it is whole. findMarker
 * finds the dry signal's first loud sample, then correlates the marker's last kMarkerTail samples
 * within kMarkerSearch samples either side of where that tail should lie. locate runs its checks
 * in order: marker, latency via MarkerLatencyReader, the first step's duration, a layout rebuilt
 * with that duration, window fit, and step levels. The first check that fails writes error and
 * returns, so fields set before it stay valid for the caller.
 */
#include "estimation/TestSignalLocation.h"

#include "estimation/CrossCorrelation.h"
#include "estimation/LatencyEstimation.h"
#include "estimation/MarkerLatency.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Service
{
namespace
{
// The marker's end, its highest octave, pins its place to a sample; its start rises too slowly at 20 Hz.
constexpr std::size_t kMarkerTail = 4096;
// The first sample louder than this share of the dry signal's peak is taken as the marker's start, give or take the
// search: the sweep reaches it within a millisecond.
constexpr double kOnsetShare = 0.05;
// A step ends where this many seconds of the dry signal stay below a tenth of the quietest step's level.
constexpr double kSilenceSeconds = 0.02;
constexpr double kSilenceShare = 0.1;
// The step duration is written in tenths of a second.
constexpr double kStepResolution = 0.1;
// Whole samples each side of a window that the latency search and the alignment read.
constexpr long long kLatencyReach = LatencyEstimation::kMaxLag + 8;

// score is the best normalised correlation seen. start is the marker's first sample in the
// recording and is meaningful only when score is above zero.
struct MarkerMatch
{
    bool found = false;
    long long start = 0;
    double score = 0.0;
};

// The end is clamped to the vector's size, so an empty or out-of-range span gives 0.
double peakOf(const std::vector<float>& values, std::size_t from, std::size_t to)
{
    double peak = 0.0;
    for (std::size_t k = from; k < std::min(to, values.size()); ++k)
        peak = std::max(peak, static_cast<double>(std::fabs(values[k])));
    return peak;
}

// Gives no match when the signal is silent or NaN, when the marker is shorter than its tail, or
// when the search span falls outside the recording.
MarkerMatch findMarker(const std::vector<float>& dry, const TestSignal::Layout& l)
{
    MarkerMatch match;
    const double peak = peakOf(dry, 0, dry.size());
    if (!(peak > 0.0) || l.markerLength < kMarkerTail)
        return match;
    std::size_t onset = 0;
    // If no sample is loud enough, onset ends at dry.size(), and the bounds check below then
    // rejects the search.
    while (onset < dry.size() && !(std::fabs(dry[onset]) > kOnsetShare * peak))
        ++onset;

    const auto marker = TestSignal::marker(l);
    const std::size_t tailOffset = l.markerLength - kMarkerTail;
    const int reach = TestSignalLocator::kMarkerSearch;
    // For example, onset 1000, markerLength 20000 and reach 2048 give tailOffset 15904, first
    // 14856 and last 23048: a region of 8192 samples, the tail plus reach on each side.
    const long long first = static_cast<long long>(onset + tailOffset) - reach;
    const long long last = static_cast<long long>(onset + tailOffset + kMarkerTail) + reach;
    if (first < 0 || last > static_cast<long long>(dry.size()))
        return match;

    const std::vector<double> region(dry.begin() + first, dry.begin() + last);
    const std::vector<double> tail(marker.begin() + static_cast<std::ptrdiff_t>(tailOffset), marker.end());
    // Holds one value per lag from -reach to +reach, stored at lag + reach.
    std::vector<double> correlation(2 * static_cast<std::size_t>(reach) + 1);
    estimation::correlateAllLags(region.data(), region.size(), tail.data(), static_cast<std::size_t>(reach),
                                 kMarkerTail, reach, correlation.data());

    double tailEnergy = 0.0;
    for (const double v : tail)
        tailEnergy += v * v;
    // out[lag] pairs the tail with region[reach - lag ...]; the region's energy under it slides with the lag.
    for (int lag = -reach; lag <= reach; ++lag)
    {
        const auto begin = static_cast<std::size_t>(reach - lag);
        double energy = 0.0;
        for (std::size_t j = 0; j < kMarkerTail; ++j)
            energy += region[begin + j] * region[begin + j];
        // A silent stretch has no defined normalised score, so it is skipped rather than divided
        // by zero.
        if (!(energy > 0.0))
            continue;
        // By Cauchy–Schwarz this cosine lies in -1..1, and only a sign-true, shape-true match
        // comes near 1.
        const double score = correlation[static_cast<std::size_t>(lag + reach)] / std::sqrt(energy * tailEnergy);
        if (score > match.score)
        {
            match.score = score;
            // Region index begin is recording index first + begin, where the tail starts;
            // subtracting tailOffset gives the marker's start. At lag 0, begin is reach, so start
            // comes out as onset.
            match.start = first + static_cast<long long>(begin) - static_cast<long long>(tailOffset);
        }
    }
    // The comparison above is strict, so an equal later score keeps the lag found first, which is
    // the later start.
    match.found = match.score > TestSignalLocator::kMarkerScore && match.start >= 0;
    return match;
}

// Three doubles are always passed; snprintf ignores those the pattern does not use. The output is
// cut to 319 characters.
std::string format(const char* pattern, double a, double b = 0.0, double c = 0.0)
{
    char text[320];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

// Steps are shown numbered from 1.
std::string stepName(std::size_t s)
{
    const auto& step = TestSignal::kSteps[s];
    return format("step %.0f (%.0f Hz at %.0f dBFS", static_cast<double>(s + 1), step.frequency, step.dbfs)
           + (s == TestSignal::kRepeatStep ? ", repeated)" : ")");
}

// The step duration the signal was written with, from where the first step falls silent; 0 when it never does.
double stepSeconds(const std::vector<float>& dry, long long firstStep, double rate, double markerPeak)
{
    // markerPeak / kMarkerAmplitude is the recording's gain, and step 0's dBFS scales that to the
    // step's expected peak. For example, step 0 at -20 dBFS with a marker recorded at its written
    // amplitude of 0.5 gives quiet = 0.1 × 0.1 × 1 = 0.01.
    const double quiet = kSilenceShare * std::pow(10.0, TestSignal::kSteps[0].dbfs / 20.0) * markerPeak
                         / TestSignal::kMarkerAmplitude;
    // At 48 kHz this is 960 samples of silence in a row.
    const auto silence = static_cast<std::size_t>(kSilenceSeconds * rate);
    std::size_t run = 0;
    // The search starts half the shortest step in, past the step's own onset. Any loud sample
    // resets the run.
    for (auto k = static_cast<std::size_t>(firstStep + static_cast<long long>(0.5 * TestSignal::kMinStepSeconds * rate));
         k < dry.size(); ++k)
    {
        run = std::fabs(dry[k]) < quiet ? run + 1 : 0;
        if (run == silence)
        {
            // The silence began at k + 1 - silence. For example, silence starting 96000 samples
            // after firstStep at 48 kHz gives 2.0 s; 2.04 s would also round to 2.0.
            const double seconds = static_cast<double>(k + 1 - silence - static_cast<std::size_t>(firstStep)) / rate;
            return std::round(seconds / kStepResolution) * kStepResolution;
        }
    }
    return 0.0;
}

} // namespace

bool TestSignalLocator::holdsMarker(const std::vector<float>& dry, double rate)
{
    return findMarker(dry, TestSignal::layout(rate)).found;
}

double TestSignalLocator::markerScore(const std::vector<float>& signal, double rate)
{
    return findMarker(signal, TestSignal::layout(rate)).score;
}

TestSignalLocation TestSignalLocator::locate(const std::vector<float>& dry, const std::vector<float>& wet, double rate)
{
    TestSignalLocation location;
    if (dry.size() != wet.size() || !(rate > 0.0))
    {
        location.error = "the dry and wet recordings differ in length";
        return location;
    }
    // Until the step duration is measured, this layout built from the rate alone places only the
    // marker and the first step.
    auto layout = TestSignal::layout(rate);
    const auto marker = findMarker(dry, layout);
    location.markerScore = marker.score;
    if (!marker.found)
    {
        location.error = "no test-signal marker (the opening sweep) in the dry recording: it must hold the signal that "
                         "ondrel-durud signal writes, from before the sweep begins";
        // The wet recording is searched only to word the error.
        if (findMarker(wet, layout).found)
            location.error += "; the wet recording holds it, so the files are likely swapped (X must be the dry signal "
                              "fed to the device, Y its output)";
        return location;
    }
    location.found = true;
    const long long markerStart = marker.start;
    // offset is negative when the recording starts after the signal's sample 0.
    location.offset = markerStart - static_cast<long long>(layout.markerStart);

    const auto markerEnd = markerStart + static_cast<long long>(layout.markerLength);
    const auto latency = MarkerLatencyReader::read(dry, wet, layout, markerStart);
    location.latencyFound = latency.found;
    location.latency = latency.latency;
    location.uncertainty = latency.uncertainty;
    location.inverted = latency.inverted;
    location.latencyOrder = latency.order;

    // peakOf clamps markerEnd if the recording ends inside the marker.
    const double markerPeak = peakOf(dry, static_cast<std::size_t>(markerStart), static_cast<std::size_t>(markerEnd));
    location.markerPeak = markerPeak;
    location.layout = layout;
    const double seconds = stepSeconds(dry, location.offset + static_cast<long long>(layout.stepStart[0]), rate, markerPeak);
    if (seconds == 0.0)
    {
        location.error = "the recording stops during " + stepName(0) + ": record until the signal has ended";
        return location;
    }
    if (seconds < TestSignal::kMinStepSeconds || seconds > TestSignal::kMaxStepSeconds)
    {
        location.error = format("the first step lasts %.1f s, outside the %.0f to %.0f s the signal is written with",
                                seconds, TestSignal::kMinStepSeconds, TestSignal::kMaxStepSeconds);
        return location;
    }
    // Step positions depend on the measured duration, and windowStart reads location.layout, so
    // both must be refreshed before the window checks.
    layout = TestSignal::layout(rate, seconds);
    location.layout = layout;

    const auto length = static_cast<long long>(dry.size());
    // Counts the leading steps whose window, with kLatencyReach samples to spare on each side,
    // fits the recording; the first that does not fit ends the count.
    while (location.completeSteps < TestSignal::kSteps.size())
    {
        const long long start = location.windowStart(location.completeSteps);
        if (start - kLatencyReach < 0 || start + TestSignal::kCaptureLength + kLatencyReach > length)
            break;
        ++location.completeSteps;
    }
    if (location.completeSteps < TestSignal::kSteps.size())
    {
        std::string missing;
        for (std::size_t s = location.completeSteps; s < TestSignal::kSteps.size(); ++s)
            missing += (missing.empty() ? "" : ", ") + stepName(s);
        location.error = format("the recording stops before the test signal ends: it holds %.0f of the %.0f steps, "
                                "missing ",
                                static_cast<double>(location.completeSteps), static_cast<double>(TestSignal::kSteps.size()))
                         + missing + "; record until the signal has ended";
        return location;
    }

    // The first step whose level departs from the staircase in one recording, with its level; kSteps.size() if none.
    const auto departure = [&](const std::vector<float>& signal, double& levelDb) {
        const auto windowPeak = [&](std::size_t s) {
            const auto start = static_cast<std::size_t>(location.windowStart(s));
            return peakOf(signal, start, start + TestSignal::kCaptureLength);
        };
        const double reference = windowPeak(TestSignal::kReferenceStep);
        for (std::size_t s = 0; s < TestSignal::kSteps.size(); ++s)
        {
            levelDb = 20.0 * std::log10(std::max(windowPeak(s), 1e-12) / std::max(reference, 1e-12));
            if (std::fabs(levelDb - TestSignal::kSteps[s].dbfs) > kLevelToleranceDb)
                return s;
        }
        return TestSignal::kSteps.size();
    };
    double levelDb = 0.0, wetLevelDb = 0.0;
    // The dry recording is checked first; the wet one is checked only to word the error.
    if (const auto s = departure(dry, levelDb); s < TestSignal::kSteps.size())
    {
        location.error = "the dry recording's " + stepName(s)
                         + format(" lies %.1f dB from the 0 dBFS step, not %.0f dB: it does not hold this version's "
                                  "staircase",
                                  levelDb, TestSignal::kSteps[s].dbfs);
        // The device's output in X and its input in Y: the wet recording holds the staircase as written.
        if (departure(wet, wetLevelDb) == TestSignal::kSteps.size())
            location.error += "; the wet recording does, so X looks like the device's output: the files are likely "
                              "swapped (X must be the dry signal fed to the device, Y its output)";
        return location;
    }
    // Everything else is in place: a caller that sets the latency itself may still use the location.
    location.stepsInPlace = true;
    // stepsInPlace stays true while complete stays false.
    if (!latency.found)
    {
        location.error = latency.error;
        return location;
    }
    location.complete = true;
    return location;
}
} // namespace Service
