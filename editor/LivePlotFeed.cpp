/*
 * Turns the live stereo history into what the plot draws: the newest kLivePoints aligned (x, y)
 * pairs, or a time window that starts at a rising zero crossing of X. readSettings takes a
 * snapshot of latency, gain, mode and window length from the parameters. The two builders fetch
 * the newest samples into member buffers and read them through AlignedReader, which shifts each
 * channel by its latency with linear interpolation. The buffers persist between calls and only
 * grow.
 */
#include "editor/LivePlotFeed.h"

#include "processor/ParameterIds.h"
#include "processor/ParameterLayout.h"

#include <algorithm>
#include <cmath>

namespace
{
// How far back the trigger search looks before it reads the whole history: a crossing is found within one period
// of the test signal, and 8192 samples cover every period down to 6 Hz at 48 kHz.
constexpr int kTriggerSearchSpan = 8192;

double clampUnit(double v) noexcept
{
    // Keeps each scaled value inside the plot's ±1 range.
    return v < -1.0 ? -1.0 : (v > 1.0 ? 1.0 : v);
}

const juce::RangedAudioParameter* findParameter(juce::AudioProcessorValueTreeState& parameters, const char* id)
{
    return parameters.getParameter(id);
}
} // namespace

double LivePlotFeed::gainFromDecibels(double decibels)
{
    // -100 dB or lower counts as silence; -6 dB gives about 0.501.
    return decibels <= -100.0 ? 0.0 : std::pow(10.0, decibels / 20.0);
}

LivePlotFeed::Settings LivePlotFeed::readSettings(juce::AudioProcessorValueTreeState& parameters)
{
    Settings s;
    auto raw = [&parameters](const char* id) -> const std::atomic<float>* {
        // A parameter id that is not found leaves the Settings default for that field.
        return findParameter(parameters, id) != nullptr ? parameters.getRawParameterValue(id) : nullptr;
    };
    if (const auto* v = raw(ParameterIds::latencyX))
        s.latencyX = std::max(0.0, (double) v->load());
    if (const auto* v = raw(ParameterIds::latencyY))
        s.latencyY = std::max(0.0, (double) v->load());
    if (const auto* v = raw(ParameterIds::scaleX))
        s.gainX = gainFromDecibels(v->load());
    if (const auto* v = raw(ParameterIds::scaleY))
        s.gainY = gainFromDecibels(v->load());
    if (raw(ParameterIds::visualizationMode) != nullptr)
        s.timeMode = readIndexParameter(parameters, ParameterIds::visualizationMode, 2)
                     == (int) VisualizationModeIndex::Time;
    if (raw(ParameterIds::timeWindow) != nullptr)
        s.timeWindow = kTimeWindowLengths[(size_t) readIndexParameter(parameters, ParameterIds::timeWindow,
                                                                      (int) kTimeWindowLengths.size())];
    return s;
}

double LivePlotFeed::AlignedReader::at(int position) const noexcept
{
    const auto& v = *values;
    // An offset of 2.25 gives whole 2 and fraction 0.25, so at(5) returns 0.75·v[7] + 0.25·v[8].
    // The second index is capped at count − 1, so the last sample never reads past the fetched
    // data.
    const int first = whole + position;
    if (fraction == 0.0)
        return v[(size_t) first];
    const int second = std::min(first + 1, count - 1);
    return v[(size_t) first] * (1.0 - fraction) + v[(size_t) second] * fraction;
}

LivePlotFeed::AlignedReader LivePlotFeed::reader(const std::vector<double>& values, double offset) const noexcept
{
    const double whole = std::floor(offset);
    return { &values, fetched, (int) whole, offset - whole };
}

void LivePlotFeed::fetchNewest(const StereoHistoryBuffer& history, int count)
{
    // The buffers only grow, so fetches of different sizes reuse the same storage; fetched records
    // how many samples are valid.
    if ((int) historyX.size() < count)
    {
        historyX.resize((size_t) count);
        historyY.resize((size_t) count);
    }
    history.getHistory(historyX.data(), historyY.data(), count);
    fetched = count;
}

const std::vector<juce::Point<double>>& LivePlotFeed::pointsFrom(const StereoHistoryBuffer& history,
                                                                 const Settings& settings)
{
    // Only the pairs that reach the plot are read: the newest kLivePoints aligned positions and the delay before them.
    const int delay = (int) std::ceil(std::max(settings.latencyX, settings.latencyY));
    fetchNewest(history, std::min(history.getCapacity(), kLivePoints + delay));
    const auto x = reader(historyX, delay - settings.latencyX);
    const auto y = reader(historyY, delay - settings.latencyY);
    const int usable = fetched - delay;

    points.resize((size_t) kLivePoints);
    for (int k = 0; k < kLivePoints; ++k)
    {
        // Covers the newest kLivePoints positions, ending at usable − 1.
        const int position = usable - kLivePoints + k;
        points[(size_t) k] = { clampUnit(settings.gainX * x.at(position)), clampUnit(settings.gainY * y.at(position)) };
    }
    return points;
}

void LivePlotFeed::timeWindowFrom(const StereoHistoryBuffer& history, const Settings& settings)
{
    const int capacity = history.getCapacity();
    const int delay = (int) std::ceil(std::max(settings.latencyX, settings.latencyY));
    const int usableInHistory = capacity - delay;
    // The window length is capped by what the history holds after the delay, and is at least 2.
    const int n = std::min(settings.timeWindow, std::max(usableInHistory - 1, 2));

    // The newest crossing is almost always within a period of the end: read a short tail first, and the whole history
    // only when the tail holds no crossing, so that the answer is the one the whole history gives.
    int trigger = 0;
    // The first pass reads only a short tail, and the second reads the whole capacity; the second
    // runs only when the tail holds no crossing.
    for (int span : { std::min(capacity, n + delay + kTriggerSearchSpan), capacity })
    {
        fetchNewest(history, span);
        const auto x = reader(historyX, delay - settings.latencyX);
        const int usable = fetched - delay;
        const int last = usable - n;
        const bool wholeHistory = fetched == capacity;
        // If the history is too short for a full window, the window starts at the latest position
        // that still fits, or at 0.
        if (usable < n || last <= 0)
        {
            trigger = std::max(last, 0);
            break;
        }
        trigger = -1;
        double later = x.at(last);
        // Scans backwards from the newest start at which a full window still fits, for the latest
        // point where X goes from ≤ 0 to > 0. The trigger is the first positive sample.
        for (int i = last; i >= 1; --i)
        {
            const double earlier = x.at(i - 1);
            if (earlier <= 0.0 && later > 0.0)
            {
                trigger = i;
                break;
            }
            later = earlier;
        }
        if (trigger >= 0)
            break;
        // Without a crossing, the newest full window is used; only the tail pass goes on to search
        // the whole history.
        trigger = last;
        if (wholeHistory)
            break;
    }

    // The readers are rebuilt after the last fetch, because each one captures fetched.
    const auto x = reader(historyX, delay - settings.latencyX);
    const auto y = reader(historyY, delay - settings.latencyY);
    timeX.resize((size_t) n);
    timeY.resize((size_t) n);
    for (int j = 0; j < n; ++j)
    {
        timeX[(size_t) j] = (float) clampUnit(settings.gainX * x.at(trigger + j));
        timeY[(size_t) j] = (float) clampUnit(settings.gainY * y.at(trigger + j));
    }
}
